// The Windows dialog's entry: the records the Windows program runs it through.
#include "dialog/windows/WindowsDialog.h"

#include <cstdio>

#include "app/DialogTemplate.h"
#include "app/SplashUpdateApp.h"
#include "os/TextEncoding.h"
#include "dialog/windows/Win32Calls.h"
#include "dialog/windows/WindowsDialogWindow.h"

namespace splash::win32dialog {

namespace {

int Run(const gui::DialogRequest& request) {
    try {
        WindowsDialogWindow window(request.usbDiskDir != nullptr ? request.usbDiskDir : "");
        static_cast<gui::ProgramCallbacks&>(window) = gui::ProgramCallbacks::From(request);
        SplashUpdateApp app(*request.os, window);
        app.InitInstance();
        return app.ExitCode();
    } catch (const win32::NoDialogWindow& error) {
        // As the Qt dialog ends on a display it cannot use.
        std::fprintf(stderr, "splash-update: %s\nsplash-update: %s\n", error.what(),
                     gui::RunHeadlessInstead().c_str());
        std::fflush(stderr);
        return request.exitCodeWithoutDisplay;
    }
}

// The box waits until it is closed; where there is no display Windows
// answers at once, and the program ends with its exit code all the same.
void ShowStartupError(int, char**, const char* reason, int) {
    win32::ShowErrorBox(SplashUpdateDialogTemplate().caption, os::Utf8ToUtf16(reason != nullptr ? reason : ""));
}

constexpr gui::DialogLibrary kLibrary{Run, ShowStartupError};

}  // namespace

const gui::DialogLibrary& WindowsDialog() { return kLibrary; }

}  // namespace splash::win32dialog
