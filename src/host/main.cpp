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
#include "host/DialogLoader.h"
#include "host/TerminationSignals.h"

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

    const splash::gui::DialogLibrary* dialog = nullptr;
    if (!headless) {
        const std::string why = splash::host::WhyTheDialogCannotOpen();
        if (!why.empty()) {
            std::cerr << why;
            return kExitNoPlatform;
        }
        dialog = &splash::host::LoadDialog();
    }

    // The system's messages go to stdout through it, and stay there for the hint.
    splash::host::ConsoleCopy console(stdout);
    const std::filesystem::path boardDir = splash::board::FindBoard(Notice);
    auto platform = splash::board::BoardPlatform::Open(boardDir, Notice);
    platform->SetCommandLine(commandLine);
    platform->CallBeforeFlashChanges(splash::host::HoldTerminationSignals);
    platform->SetConsole(console.file());

    if (dialog != nullptr) return splash::host::RunDialog(*dialog, *platform, argc, argv, Notice);
    splash::WindowlessDialogWindow window;
    splash::SplashUpdateApp app(*platform, window);
    app.InitInstance();
    platform->FlushConsole();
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
    if (JoinedCommandLine(argc, argv).empty()) {
        splash::host::ShowStartupErrorInstead(argc, argv, reason, kExitNoPlatform);
    }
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
