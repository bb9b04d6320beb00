// What the program hands a dialog window beside the platform, and the window's
// work around an update that does not depend on the window's toolkit: the hold
// on the board, the dialog's own lines in the log, the call after an update.
// The Qt window and the Windows one share it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "front/dialog/common/AfterUpdateNote.h"
#include "front/dialog/common/BoardHoldTaker.h"
#include "front/dialog/common/DialogEntry.h"
#include "system/app/EditControl.h"

namespace splash::dialog {

struct ProgramCallbacks {
    // The chosen file's name as the device gives it (from its UTF-8 host path);
    // the path as it is when empty.
    DevicePathTranslator toDevicePath;
    // Called when an update has ended and its last line is in the log.
    std::function<void()> afterUpdate;
    // The dialog's own note after an update, appended below the system's messages; none when empty.
    AfterUpdateNote noteAfterUpdate;
    // Taken while the dialog starts, while an update runs and while the file
    // chooser is open; nothing is taken when empty. When it cannot be taken
    // the work is not done and the reason goes into the log, as the dialog's own line.
    BoardHoldTaker holdForWork;

    // The hooks a request carries; those it leaves null stay empty.
    static ProgramCallbacks From(const DialogRequest& request);

    // The hold for a piece of work, or null when there is none to take. When it
    // is refused, `refused` is set and the reason is appended to `log` (if any).
    // A busy board is waited for as `wait` says.
    std::shared_ptr<void> HoldForWork(EditControl* log, bool& refused, const WorkWait& wait = {}) const;

    // After an update on `path` that logged `messages`: the dialog's note, then the call.
    void UpdateEnded(EditControl& log, std::u16string_view path, std::u16string_view messages) const;
};

// Appends `note` to `log` as the system's messages go (AppendToLogWindow:
// at the very end, and into a fresh window when the log is full).
void AppendToLog(EditControl& log, std::u16string_view note);

// A line of the program's own for the log: marked as such, with the window's line end.
std::u16string ProgramsOwnLine(const std::string& text);

}  // namespace splash::dialog
