// splash-update: the program, on the simulated board.
//
// The arguments, joined by single spaces, are the command line. With one the
// update runs headless; without one the dialog opens.
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/Resources.h"
#include "app/SplashUpdateApp.h"
#include "app/WindowlessDialogWindow.h"
#include "board/BoardError.h"
#include "board/BoardLocation.h"
#include "board/BoardPlatform.h"
#include "board/WideText.h"
#include "host/CommandLineHints.h"
#include "host/ConsoleCopy.h"
#include "host/TerminationSignals.h"

#ifdef SPLASH_WITH_DIALOG
#include "gui/RunInteractive.h"
#include "gui/StartupError.h"
#endif

namespace {

// Exit codes: 0 written, 1 the update failed, 2 the platform could not start.
constexpr int kExitNoPlatform = 2;

std::u16string JoinedCommandLine(int argc, char** argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    return splash::board::Utf8ToUtf16(joined);
}

void Notice(const std::string& line) { std::cerr << "splash-update: " << line << '\n'; }

#ifdef SPLASH_WITH_DIALOG
// The dialog holds the board only while it works (starting, updating, the
// file chooser open), so that splash-board can look at it while the dialog
// idles. A hold refused is said on stderr too.
splash::gui::WorkHold HoldWhileWorking(splash::board::BoardPlatform& platform) {
    platform.HoldOnlyWhileWorking();
    return [&platform] {
        try {
            return platform.Hold();
        } catch (const splash::board::BoardError& error) {
            Notice(error.what());
            throw;
        }
    };
}
#endif

// No picture path begins with a dash (every one begins with "\usbdisk\"), so
// these two words can never be mistaken for one.
bool AnswerHelpOrVersion(int argc, char** argv) {
    if (argc != 2) return false;
    const std::string word = argv[1];
    if (word == "--help" || word == "-h") {
        std::cout << "usage: splash-update [PATH]\n"
                     "Writes the 8-bit BMP at PATH, a path on the board's USB disk such as\n"
                     "'\\usbdisk\\logo.bmp', as the boot splash picture of the board.\n"
                     "Without PATH the update dialog opens (it needs a display).\n"
                     "The board is the directory SPLASH_BOARD names, else\n"
                     "${XDG_DATA_HOME:-$HOME/.local/share}/splash-update/board, created on first use.\n"
                     "Exit status: 0 written, 1 the update failed, 2 the board or the display\n"
                     "could not be used.\n";
        return true;
    }
    if (word == "--version") {
        std::cout << "splash-update " << splash::PROGRAM_VERSION << '\n';
        return true;
    }
    return false;
}


int RunProgram(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv)) return 0;
    const std::u16string commandLine = JoinedCommandLine(argc, argv);
    const bool headless = !commandLine.empty();

    if (!headless) {
#ifdef SPLASH_WITH_DIALOG
        if (!splash::gui::HasDisplay()) {
            std::cerr << "splash-update: the dialog needs a display (DISPLAY or WAYLAND_DISPLAY);\n"
                         "splash-update: give the picture's path to run headless: splash-update '\\usbdisk\\logo.bmp'\n";
            return kExitNoPlatform;
        }
#else
        std::cerr << "splash-update: this build has no dialog, only the headless mode;\n"
                     "splash-update: give the picture's path: splash-update '\\usbdisk\\logo.bmp'\n";
        return kExitNoPlatform;
#endif
    }

    // The system's messages go to stdout through it, and stay there for the hint.
    splash::host::ConsoleCopy console(stdout);
    const std::filesystem::path boardDir = splash::board::FindBoard(Notice);
    auto platform = splash::board::BoardPlatform::Open(boardDir, Notice);
    platform->SetCommandLine(commandLine);
    platform->CallBeforeFlashChanges(splash::host::HoldTerminationSignals);
    platform->SetConsole(console.file());

#ifdef SPLASH_WITH_DIALOG
    if (!headless) {
        const splash::board::UsbDisk& disk = platform->usbDisk();
        // A file outside the USB disk keeps its host path, which the path rules then refuse.
        return splash::gui::RunInteractive(
            *platform, argc, argv, disk.directory().string(),
            [&disk](const std::string& hostPath) {
                return disk.DevicePathFor(hostPath).value_or(splash::board::Utf8ToUtf16(hostPath));
            },
            splash::host::DeliverHeldSignals,
            [&disk](std::u16string_view path, std::u16string_view messages) {
                return splash::host::DialogNoteAfterUpdate(path, messages, disk);
            },
            HoldWhileWorking(*platform));
    }
#endif
    splash::WindowlessDialogWindow window;
    splash::SplashUpdateApp app(*platform, window);
    app.InitInstance();
    if (const auto hint = splash::host::HeadlessHint({argv + 1, argv + argc}, console.text(),
                                                     platform->usbDisk())) {
        std::cerr << *hint << '\n';
    }
    // The run has printed its last line; a signal held since the first erase ends the program now.
    splash::host::DeliverHeldSignals();
    return app.ExitCode();
}

// Before the dialog appears, the reason goes to stderr, and where the dialog
// would have shown, into a message box: started from a menu, nobody reads stderr.
int StartFailed(int argc, char** argv, const std::string& reason) {
    std::cerr << "splash-update: " << reason << '\n';
#ifdef SPLASH_WITH_DIALOG
    if (JoinedCommandLine(argc, argv).empty() && splash::gui::HasDisplay()) {
        splash::gui::ShowStartupError(argc, argv, reason, kExitNoPlatform);
    }
#else
    (void)argc;
    (void)argv;
#endif
    return kExitNoPlatform;
}

}  // namespace

int main(int argc, char** argv) {
    splash::host::IgnoreBrokenPipes();
    try {
        return RunProgram(argc, argv);
    } catch (const splash::board::BoardError& error) {
        return StartFailed(argc, argv, error.what());
    } catch (const std::exception& error) {
        return StartFailed(argc, argv, error.what());
    }
}
