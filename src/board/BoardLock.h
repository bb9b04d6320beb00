// One program at a time on a board.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "board/BoardError.h"

namespace splash::board {

// Receives a line for the user (without a line ending), e.g. that the board
// is busy and the program waits. The caller decides where it goes (stderr).
using NoticeCallback = std::function<void(const std::string&)>;

// How long to wait for a busy board: SPLASH_BOARD_WAIT in whole seconds when
// set (0 = do not wait), else 30 s. A value that is not a whole number of
// seconds throws BoardError.
std::chrono::milliseconds BoardWaitFromEnvironment();

// An exclusive flock(2) on the board's ".lock" file for as long as the object
// lives. The kernel drops it when the process dies, so a crash never leaves a
// board locked. A lock is per open file: a second BoardLock on the same board
// within one process waits for the first like any other program.
class BoardLock {
public:
    static constexpr const char* kLockFileName = ".lock";

    // Takes the lock at once when it is free. When another program holds it,
    // tells `onBusy` once (unless the wait is zero) and retries until `wait`
    // (by default BoardWaitFromEnvironment()) has passed, then throws
    // BoardError "board DIR is busy: another program is using it".
    explicit BoardLock(const std::filesystem::path& boardDir, const NoticeCallback& onBusy = {},
                       std::optional<std::chrono::milliseconds> wait = std::nullopt);
    ~BoardLock();
    BoardLock(BoardLock&& other) noexcept;
    BoardLock& operator=(BoardLock&& other) noexcept;
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace splash::board
