// The door into the dialog's library. The program loads the library only when
// it opens the dialog, so that a headless run never maps the window toolkit;
// this header is all the two share, and it names no toolkit type.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "text/ShellQuoting.h"
#include "front/dialog/common/AfterUpdateNote.h"
#include "front/dialog/common/BoardHoldTaker.h"

namespace splash {
class Platform;
}

namespace splash::dialog {

// Turns a chosen host file into the path the device knows it by.
using DevicePathTranslator = std::function<std::u16string(const std::string& hostPath)>;

// Whether a window system is there to show the dialog on: a display named in
// the environment, or a Qt platform chosen explicitly. The toolkit aborts a
// program that finds none, so this is asked before the library is loaded.
inline bool HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// What a person is told after the reason when the dialog finds no display it
// can use, named or not: how to do without one.
inline std::string RunHeadlessInstead() {
    return "give the picture's path to run headless: " + text::UpdateCommand();
}

// What the dialog needs from the program that opens it.
struct DialogRequest {
    Platform* platform;
    int argc;
    char** argv;
    const char* usbDiskDir;                     // where Browse opens
    const DevicePathTranslator* toDevicePath;  // names a chosen file as the device does
    void (*afterUpdate)();  // called each time an update has ended and said so; may be null
    const AfterUpdateNote* noteAfterUpdate;  // the dialog's own note after an update; may be null
    const BoardHoldTaker* holdForWork;             // taken while the dialog works; may be null
    // The program's exit code when the display named cannot be used; the
    // reason and RunHeadlessInstead() go to stderr first.
    int exitCodeWithoutDisplay;
};

// What the library offers.
struct DialogLibrary {
    // Runs the dialog until it is closed and answers the program's exit code.
    int (*run)(const DialogRequest& request);
    // Shows an error that ended the program before the dialog appeared in a
    // message box, and waits until it is closed; with a display that cannot
    // be reached, the program ends with `exitCodeWithoutDisplay`.
    void (*showStartupError)(int argc, char** argv, const char* reason, int exitCodeWithoutDisplay);
};

// The library's one exported symbol: a function that answers its
// DialogLibrary. Its name carries the version of these records, so that a
// library of another build is refused rather than misread.
#define SPLASH_DIALOG_ENTRY splash_update_dialog_v2
#define SPLASH_DIALOG_NAME_OF(symbol) #symbol
#define SPLASH_DIALOG_NAME(symbol) SPLASH_DIALOG_NAME_OF(symbol)
inline constexpr const char* kDialogEntryName = SPLASH_DIALOG_NAME(SPLASH_DIALOG_ENTRY);
using DialogEntry = const DialogLibrary* (*)();

}  // namespace splash::dialog
