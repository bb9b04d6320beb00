#include "gui/DialogHooks.h"

#include <exception>

#include "app/WindowTypes.h"
#include "board/WideText.h"

namespace splash::gui {

DialogHooks DialogHooks::From(const DialogRequest& request) {
    DialogHooks hooks;
    if (request.toDevicePath != nullptr) hooks.toDevicePath = *request.toDevicePath;
    if (request.afterUpdate != nullptr) hooks.afterUpdate = request.afterUpdate;
    if (request.noteAfterUpdate != nullptr) hooks.noteAfterUpdate = *request.noteAfterUpdate;
    if (request.holdForWork != nullptr) hooks.holdForWork = *request.holdForWork;
    return hooks;
}

std::shared_ptr<void> DialogHooks::HoldForWork(EditControl* log, bool& refused) const {
    refused = false;
    if (!holdForWork) return nullptr;
    try {
        return holdForWork();
    } catch (const std::exception& error) {
        refused = true;
        if (log != nullptr) AppendToLog(*log, u"[splash-update] " + board::Utf8ToUtf16(error.what()) + u"\r\n");
        return nullptr;
    }
}

void DialogHooks::UpdateEnded(EditControl& log, std::u16string_view path,
                              std::u16string_view messages) const {
    if (noteAfterUpdate) AppendToLog(log, noteAfterUpdate(path, messages));
    if (afterUpdate) afterUpdate();
}

void AppendToLog(EditControl& log, std::u16string_view note) {
    if (note.empty()) return;
    const std::u16string text(note);
    const LRESULT length = log.GetWindowTextLengthW();
    log.SendMessageW(EM_SETSEL, static_cast<WPARAM>(length), length);
    log.SendMessageW(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
    log.SendMessageW(EM_SCROLLCARET, 0, 0);
}

}  // namespace splash::gui
