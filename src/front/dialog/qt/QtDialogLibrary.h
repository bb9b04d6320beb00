// What the dialog's library does, in Qt: runs the update dialog on the
// desktop, or shows the error that ends the program before the dialog appears.
// Both start the toolkit on the display the environment names.
#pragma once

#include <memory>
#include <string>

#include "front/dialog/common/ProgramCallbacks.h"

class QCoreApplication;
class QMessageBox;

namespace splash {
class Platform;
}

namespace splash::dialog::qt {

// The application's name, version and desktop entry, as the window system shows them.
void DescribeApplication(QCoreApplication& application);

// Runs the dialog until it is closed and answers the program's exit code: the
// quit request's, 0 when the dialog was closed. Without a display named the
// toolkit would not start, so the caller makes sure there is one first
// (HasDisplay()); one named that cannot be used ends the program with
// `exitCodeWithoutDisplay`, after saying why on stderr. `usbDiskDir` is where
// Browse opens; `hooks` are the program's, as ProgramCallbacks tells.
int RunQtDialog(Platform& platform, int argc, char** argv, const std::string& usbDiskDir,
                   ProgramCallbacks hooks, int exitCodeWithoutDisplay);

// An error that ends the program before the dialog appears (no board, a busy
// board) is shown where the dialog's user looks, since the program may have
// been started from a menu, with nobody reading stderr: in this message box,
// with the dialog's caption and the error's text.
std::unique_ptr<QMessageBox> StartupErrorBox(const std::string& reason);

// Shows that box and waits until it is closed. Needs a display (HasDisplay());
// when the one named cannot be reached, the program ends with `exitCodeWithoutDisplay`.
void ShowStartupError(int argc, char** argv, const std::string& reason, int exitCodeWithoutDisplay);

}  // namespace splash::dialog::qt
