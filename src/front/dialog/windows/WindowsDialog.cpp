// The Windows dialog's entry: the records the Windows program runs it through.
#include "front/dialog/windows/WindowsDialog.h"

#include <cstdio>

#include "system/app/DialogTemplate.h"
#include "system/app/SplashUpdateApp.h"
#include "os/TextEncoding.h"
#include "front/dialog/windows/Win32Calls.h"
#include "front/dialog/windows/WindowsDialogWindow.h"

namespace splash::dialog::windows {

namespace {

int Run(const dialog::DialogRequest& request) {
    try {
        WindowsDialogWindow window(request.usbDiskDir != nullptr ? request.usbDiskDir : "");
        static_cast<dialog::ProgramCallbacks&>(window) = dialog::ProgramCallbacks::From(request);
        SplashUpdateApp app(*request.platform, window);
        app.InitInstance();
        return app.ExitCode();
    } catch (const calls::NoDialogWindow& error) {
        // As the Qt dialog ends on a display it cannot use.
        std::fprintf(stderr, "splash-update: %s\nsplash-update: %s\n", error.what(),
                     dialog::RunHeadlessInstead().c_str());
        std::fflush(stderr);
        return request.exitCodeWithoutDisplay;
    }
}

// The box waits until it is closed; where there is no display Windows
// answers at once, and the program ends with its exit code all the same.
void ShowStartupError(int, char**, const char* reason, int) {
    calls::ShowErrorBox(SplashUpdateDialogTemplate().caption, os::Utf8ToUtf16(reason != nullptr ? reason : ""));
}

constexpr dialog::DialogLibrary kLibrary{Run, ShowStartupError};

}  // namespace

const dialog::DialogLibrary& WindowsDialog() { return kLibrary; }

}  // namespace splash::dialog::windows
