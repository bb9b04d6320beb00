// splash-update: the program, on the simulated board.
//
// The arguments, joined by single spaces, are the command line. With one the
// update runs headless; without one the dialog opens.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "front/cli/CommandLineHints.h"
#include "front/cli/ConsoleCopy.h"
#include "front/cli/DialogLoader.h"
#include "front/cli/DialogRun.h"
#include "front/cli/ProgramHelp.h"
#include "front/cli/RunExitCode.h"
#include "front/cli/UpdateProgress.h"
#include "os/ConsoleText.h"
#include "os/ProcessStart.h"
#include "os/TerminationHold.h"
#include "os/TextEncoding.h"
#include "system/app/SplashUpdateApp.h"
#include "system/app/WindowlessDialogWindow.h"
#include "targets/board/BoardError.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/BoardPlatform.h"
#include "text/EscapedInput.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv) { return splash::os::ProgramArguments(argc, argv); }

std::u16string JoinedCommandLine(int argc, char** argv) {
    return splash::os::Utf8ToUtf16(splash::cli::JoinedArguments(Arguments(argc, argv)));
}

// How far a headless update has come, where a person watches stderr; taken
// away before anything else is written there, and when the program ends.
splash::cli::UpdateProgress& Progress() {
    static splash::cli::UpdateProgress progress(splash::cli::ProgressWatched(), splash::cli::DrawOnStandardError);
    return progress;
}

// A board path in it may hold any character; the line stays one line.
void Notice(const std::string& line) {
    Progress().Clear();
    std::cerr << "splash-update: " << splash::text::Escaped(line) << '\n';
}

constexpr const char* kDefaultBoard = "${XDG_DATA_HOME:-$HOME/.local/share}/splash-update/board";

int RunProgram(int argc, char** argv) {
    if (const auto answer = splash::cli::HelpOrVersion(Arguments(argc, argv), kDefaultBoard)) {
        std::cout << *answer;
        return 0;
    }
    const std::u16string commandLine = JoinedCommandLine(argc, argv);
    const bool headless = !commandLine.empty();

    const splash::dialog::DialogLibrary* dialog = nullptr;
    if (!headless) {
        const std::string why = splash::cli::WhyTheDialogCannotOpen();
        if (!why.empty()) {
            std::cerr << why;
            return splash::cli::kExitNoPlatform;
        }
        dialog = &splash::cli::LoadDialog();
    }

    // The system's messages go to stdout through it, and stay there for the hint.
    splash::cli::ConsoleCopy console(stdout);
    const std::filesystem::path boardDir = splash::board::FindBoard(Notice);
    // The dialog holds the board only while it works, from its start on: a busy
    // board is waited for in its window, which says so at once.
    auto platform = dialog != nullptr ? splash::board::BoardPlatform::OpenNotHeld(boardDir, Notice)
                                      : splash::board::BoardPlatform::Open(boardDir, Notice);
    platform->SetCommandLine(commandLine);
    platform->CallBeforeFlashChanges(splash::os::HoldTermination);
    platform->SetConsole(console.file());

    if (dialog != nullptr) {
        const int closed = splash::cli::RunDialog(*dialog, *platform, *platform, argc, argv,
                                                   splash::os::DeliverHeldTermination, Notice);
        return splash::cli::RunExitCode(closed, platform->HostFailed());
    }
    platform->WatchConsole([](std::string_view text) { Progress().Take(text); });
    splash::WindowlessDialogWindow window;
    splash::SplashUpdateApp app(*platform, window);
    app.InitInstance();
    platform->FlushConsole();
    Progress().Clear();
    if (const auto hint = splash::cli::HeadlessHint(Arguments(argc, argv), console.text(),
                                                     platform->usbDisk())) {
        std::cerr << *hint << '\n';
    }
    // The run has printed its last line; a signal held since the first erase ends the program now.
    splash::os::DeliverHeldTermination();
    return splash::cli::RunExitCode(app.ExitCode(), platform->HostFailed());
}

// Before the dialog appears, the reason goes to stderr, and where the dialog
// would have shown, into a message box: started from a menu, nobody reads stderr.
int StartFailed(int argc, char** argv, const std::string& reason) {
    Progress().Clear();
    std::cerr << "splash-update: " << splash::text::Escaped(reason) << '\n';
    if (JoinedCommandLine(argc, argv).empty()) {
        splash::cli::ShowStartupErrorInstead(argc, argv, reason, splash::cli::kExitNoPlatform);
    }
    return splash::cli::kExitNoPlatform;
}

}  // namespace

int main(int argc, char** argv) {
    // Before the first flash change a signal ends the program at once, as
    // interrupted; from that change on it is held (RunProgram).
    splash::os::WatchTermination();
    if (const std::string why = splash::os::OpenClosedStandardStreams(); !why.empty()) {
        std::cerr << "splash-update: " << why << '\n';
        return splash::cli::kExitNoPlatform;
    }
    splash::os::IgnoreBrokenPipes();
    splash::os::RouteConsoleText();
    try {
        return RunProgram(argc, argv);
    } catch (const splash::board::BoardError& error) {
        return StartFailed(argc, argv, error.what());
    } catch (const std::exception& error) {
        return StartFailed(argc, argv, error.what());
    }
}
