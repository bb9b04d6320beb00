// The program's interactive mode: the update dialog on the desktop.
#pragma once

#include <functional>
#include <string>

#include "gui/AfterUpdateNote.h"
#include "gui/FileChooser.h"
#include "gui/WorkHold.h"

class QCoreApplication;

namespace splash {
class Platform;
}

namespace splash::gui {

// The application's name, version and desktop entry, as the window system shows them.
void DescribeApplication(QCoreApplication& application);

// Runs the dialog until it is closed and answers the program's exit code: the
// quit request's, 0 when the dialog was closed. Without a display the toolkit
// would abort the program, so the caller makes sure there is one first
// (HasDisplay()). `usbDiskDir` is where Browse opens; `toDevicePath` names a
// chosen file as the device does; `afterUpdate` is called each time an update
// has ended and its last line is in the log; `noteAfterUpdate` gives the
// dialog's own note after each update (none when empty); `holdForWork` is
// taken while the dialog starts, updates or has the file chooser open
// (nothing is taken when empty).
int RunInteractive(Platform& os, int argc, char** argv, const std::string& usbDiskDir,
                   DevicePathTranslator toDevicePath, std::function<void()> afterUpdate = {},
                   AfterUpdateNote noteAfterUpdate = {}, WorkHold holdForWork = {});

}  // namespace splash::gui
