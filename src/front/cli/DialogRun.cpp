#include "front/cli/DialogRun.h"

#include "front/cli/CommandLineHints.h"
#include "front/cli/ProgramHelp.h"
#include "os/HostFile.h"
#include "os/TextEncoding.h"
#include "targets/board/BoardError.h"
#include "targets/board/BoardPlatform.h"

namespace splash::cli {

int RunDialog(const dialog::DialogLibrary& dialog, Platform& platform, board::BoardPlatform& board, int argc, char** argv,
              void (*afterUpdate)(), const std::function<void(const std::string&)>& notice) {
    const board::UsbDisk& disk = board.usbDisk();
    const std::string usbDiskDir = os::PathText(disk.directory());  // UTF-8 on every host
    // A file outside the USB disk keeps its host path, which the path rules then refuse.
    const dialog::DevicePathTranslator toDevicePath = [&disk](const std::string& hostPath) {
        return disk.DevicePathFor(os::PathFromText(hostPath)).value_or(os::Utf8ToUtf16(hostPath));
    };
    // The notes the headless run gives on stderr, in the same words.
    const dialog::AfterUpdateNote noteAfterUpdate = [&disk](std::u16string_view path, std::u16string_view messages) {
        return UpdateNote(path, os::Utf16ToUtf8(messages), disk).value_or(std::string());
    };
    board.HoldOnlyWhileWorking();
    // A busy board is waited for in the window, which says so and may be
    // closed meanwhile; a wait it gave up is no failure to tell.
    const dialog::BoardHoldTaker holdForWork = [&board, &notice](const dialog::WorkWait& wait) {
        bool givenUp = false;
        board::BoardPlatform::Waiting waiting{wait.busy, {}};
        if (wait.keepWaiting) {
            waiting.keepWaiting = [&wait, &givenUp] { return !(givenUp = !wait.keepWaiting()); };
        }
        try {
            return board.Hold(waiting);
        } catch (const board::BoardError& error) {
            if (!givenUp) notice(error.what());
            throw;
        }
    };
    return dialog.run(
        {&platform, argc, argv, usbDiskDir.c_str(), &toDevicePath, afterUpdate, &noteAfterUpdate, &holdForWork,
         kExitNoPlatform});
}

}  // namespace splash::cli
