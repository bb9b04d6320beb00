/*
 * Runs one update through the real dialog on a board opened from a directory, and gathers what it
 * did. The console goes to a temporary file that outlives the board's use of it. The dialog is
 * destroyed before the board's counters are read, so anything it releases on the way out is not
 * counted as left open.
 */
#include "InProcessUpdate.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "SleeplessPlatform.h"
#include "system/app/SplashUpdateDialog.h"
#include "system/app/WindowlessDialogWindow.h"
#include "targets/board/BoardPlatform.h"

namespace splash::reliability {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The stream was last written to, and the rewind is what flushes it and allows reading from the
// start.
std::string ReadAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    return text;
}

}  // namespace

UpdateRun RunUpdateInProcess(const std::filesystem::path& boardDir, const std::u16string& commandLine,
                             const BoardSetUp& setUp) {
    const std::unique_ptr<std::FILE, FileCloser> console(std::tmpfile());
    if (!console) throw std::runtime_error("cannot make a console file");

    UpdateRun run;
    const std::unique_ptr<board::BoardPlatform> board = board::BoardPlatform::Open(boardDir, setUp.notice);
    board->SetConsole(console.get());
    board->SetCommandLine(commandLine);
    // The hook is optional; it sees the board with its console and command line already set.
    if (setUp.prepare) setUp.prepare(*board);
    SleeplessPlatform platform(*board);
    WindowlessDialogWindow window;
    {
        SplashUpdateDialog dialog(platform, window);
        dialog.DoModal();
    }
    run.exitCode = window.QuitCode();
    run.sleeps = platform.sleeps();
    run.openHandles = board->OpenHandles();
    run.openKeys = board->OpenKeys();
    run.liveMappings = board->LiveTargetMappings();
    run.hostFailed = board->HostFailed();
    run.console = ReadAll(console.get());
    return run;
}

}  // namespace splash::reliability
