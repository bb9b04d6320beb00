/*
 * Copies the optional hooks of a request into an object of its own and runs them around a piece of
 * work. A window asks for the hold first, keeps the returned pointer for as long as it works, and
 * reports the end afterwards with the path and the logged messages.
 */
#include "front/dialog/common/ProgramCallbacks.h"

#include <exception>

#include "os/TextEncoding.h"
#include "system/app/LogWindow.h"
#include "system/app/WindowTypes.h"

namespace splash::dialog {

ProgramCallbacks ProgramCallbacks::From(const DialogRequest& request) {
    ProgramCallbacks hooks;
    if (request.toDevicePath != nullptr) hooks.toDevicePath = *request.toDevicePath;
    if (request.afterUpdate != nullptr) hooks.afterUpdate = request.afterUpdate;
    if (request.noteAfterUpdate != nullptr) hooks.noteAfterUpdate = *request.noteAfterUpdate;
    if (request.holdForWork != nullptr) hooks.holdForWork = *request.holdForWork;
    return hooks;
}

std::shared_ptr<void> ProgramCallbacks::HoldForWork(EditControl* log, bool& refused, const WorkWait& wait) const {
    refused = false;
    // With no hook the answer is null and `refused` stays false, so a caller must tell a refusal
    // by `refused`, not by the null pointer.
    if (!holdForWork) return nullptr;
    try {
        return holdForWork(wait);
    } catch (const std::exception& error) {
        refused = true;
        if (log != nullptr) AppendToLog(*log, ProgramsOwnLine(error.what()));
        return nullptr;
    }
}

void ProgramCallbacks::UpdateEnded(EditControl& log, std::u16string_view path,
                              std::u16string_view messages) const {
    if (noteAfterUpdate) {
        const std::string note = noteAfterUpdate(path, messages);
        if (!note.empty()) AppendToLog(log, ProgramsOwnLine(note));
    }
    // Comes last so that the note is already in the log when the program is called.
    if (afterUpdate) afterUpdate();
}

void AppendToLog(EditControl& log, std::u16string_view note) {
    if (note.empty()) return;
    // A view need not end in a zero; the copy gives c_str() its terminator.
    const std::u16string text(note);
    AppendToLogWindow(log, text.c_str());
}

std::u16string ProgramsOwnLine(const std::string& text) {
    return u"[splash-update] " + os::Utf8ToUtf16(text) + u"\r\n";
}

}  // namespace splash::dialog
