// splash-update.exe: the program on desktop Windows, on the simulated board.
//
// As on Linux, the arguments joined by single spaces are the command line:
// with one the update runs headless, without one the dialog opens. What
// differs is the process around it: the arguments come from the wide command
// line, the console is binary (a real console is written in UTF-16,
// os/ConsoleText.h), Ctrl+C is held back where Linux holds its
// signals, the dialog is linked in rather than loaded, and the platform sends
// the calls that Windows has to the real API (targets/win32/Win32Platform.h).
#include <iostream>
#include <string>
#include <vector>

#include "front/cli/CommandLineHints.h"
#include "front/cli/DialogRun.h"
#include "front/cli/ProgramHelp.h"
#include "front/cli/RunExitCode.h"
#include "front/cli/UpdateProgress.h"
#include "os/ConsoleText.h"
#include "os/ProcessStart.h"
#include "os/TerminationHold.h"
#include "os/TextEncoding.h"
#include "os/windows/HostApi.h"
#include "system/app/SplashUpdateApp.h"
#include "system/app/WindowlessDialogWindow.h"
#include "targets/board/BoardError.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/BoardPlatform.h"
#include "targets/win32/Win32Platform.h"
#include "text/EscapedInput.h"
#ifdef SPLASH_WINDOWS_DIALOG
#include "front/dialog/windows/WindowsDialog.h"
#endif

namespace {

using splash::cli::kExitNoPlatform;

constexpr const char* kDefaultBoard = "%LOCALAPPDATA%\\splash-update\\board";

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

// The arguments in UTF-8, and the argument vector the dialog takes, built from them.
struct Arguments {
    std::vector<std::string> words;
    std::vector<std::string> argvText;
    std::vector<char*> argv;

    explicit Arguments(std::vector<std::string> given) : words(std::move(given)) {
        argvText.push_back("splash-update");
        argvText.insert(argvText.end(), words.begin(), words.end());
        for (std::string& text : argvText) argv.push_back(text.data());
        argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(argvText.size()); }
};

const splash::dialog::DialogLibrary* TheDialog() {
#ifdef SPLASH_WINDOWS_DIALOG
    return &splash::dialog::windows::WindowsDialog();
#else
    return nullptr;
#endif
}

int RunProgram(Arguments& args) {
    if (const auto answer = splash::cli::HelpOrVersion(args.words, kDefaultBoard)) {
        std::cout << *answer;
        return 0;
    }
    const std::u16string commandLine = splash::os::Utf8ToUtf16(splash::cli::JoinedArguments(args.words));
    const bool headless = !commandLine.empty();
    const splash::dialog::DialogLibrary* dialog = TheDialog();
    if (!headless && dialog == nullptr) {
        std::cerr << splash::cli::NoDialogInThisBuild();
        return kExitNoPlatform;
    }

    const std::filesystem::path boardDir = splash::board::FindBoard(Notice);
    // The dialog holds the board only while it works, from its start on: a busy
    // board is waited for in its window, which says so at once.
    auto board = headless ? splash::board::BoardPlatform::Open(boardDir, Notice)
                          : splash::board::BoardPlatform::OpenNotHeld(boardDir, Notice);
    board->SetCommandLine(commandLine);
    board->CallBeforeFlashChanges(splash::os::HoldTermination);
    splash::win32::Win32Platform platform(*board, splash::os::windows::RealHostApi());

    if (!headless) {
        const int closed = splash::cli::RunDialog(*dialog, platform, *board, args.argc(), args.argv.data(),
                                                   splash::os::DeliverHeldTermination, Notice);
        return splash::cli::RunExitCode(closed, board->HostFailed());
    }
    board->WatchConsole([](std::string_view text) { Progress().Take(text); });
    splash::WindowlessDialogWindow window;
    splash::SplashUpdateApp app(platform, window);
    app.InitInstance();
    board->FlushConsole();
    Progress().Clear();
    if (const auto hint = splash::cli::HeadlessHint(args.words, platform.ConsoleText(), board->usbDisk())) {
        std::cerr << *hint << '\n';
    }
    // The run has printed its last line; a Ctrl+C held since the first erase ends the program now.
    splash::os::DeliverHeldTermination();
    return splash::cli::RunExitCode(app.ExitCode(), board->HostFailed());
}

// Before the dialog appears, the reason goes to stderr, and where the dialog
// would have shown, into a message box: started from a menu, nobody reads stderr.
int StartFailed(Arguments& args, const std::string& reason) {
    Progress().Clear();
    std::cerr << "splash-update: " << splash::text::Escaped(reason) << '\n';
    const splash::dialog::DialogLibrary* dialog = TheDialog();
    if (args.words.empty() && dialog != nullptr) {
        dialog->showStartupError(args.argc(), args.argv.data(), reason.c_str(), kExitNoPlatform);
    }
    return kExitNoPlatform;
}

}  // namespace

int main(int argc, char** argv) {
    // Before the first flash change a Ctrl+C or a closing console ends the
    // program at once, as interrupted; from that change on it is held (RunProgram).
    splash::os::WatchTermination();
    if (const std::string why = splash::os::OpenClosedStandardStreams(); !why.empty()) {
        std::cerr << "splash-update: " << why << '\n';
        return kExitNoPlatform;
    }
    splash::os::MakeConsoleBinary();
    splash::os::RouteConsoleText();
    Arguments args(splash::os::ProgramArguments(argc, argv));
    try {
        return RunProgram(args);
    } catch (const splash::board::BoardError& error) {
        return StartFailed(args, error.what());
    } catch (const std::exception& error) {
        return StartFailed(args, error.what());
    }
}
