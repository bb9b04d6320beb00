// One headless update run inside the test process, through the real system:
// the board's platform, the update dialog with the window-less window, and
// the dialog's own start-up, which runs the update for its command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "system/platform/PlatformTypes.h"
#include "targets/board/BoardLock.h"

namespace splash::board {
class BoardPlatform;
}

namespace splash::reliability {

struct UpdateRun {
    int exitCode = -1;            // the quit request's: 0 written, 1 failed
    std::string console;          // every message, as the console received it
    std::vector<DWORD> sleeps;    // the waits the system asked for
    std::size_t openHandles = 0;  // left open on the board when the dialog ended
    std::size_t openKeys = 0;
    std::size_t liveMappings = 0;
    bool hostFailed = false;      // the board's HostFailed() when the dialog ended
};

// Where the board's notices go, and what is done to the open board before the run.
struct BoardSetUp {
    board::NoticeCallback notice;
    std::function<void(board::BoardPlatform&)> prepare;
};

UpdateRun RunUpdateInProcess(const std::filesystem::path& boardDir, const std::u16string& commandLine,
                             const BoardSetUp& setUp = {});

}  // namespace splash::reliability
