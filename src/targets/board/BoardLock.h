// One program at a time on a board, and on a flash image.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "os/HostFile.h"
#include "targets/board/BoardError.h"

namespace splash::board {

// Receives a line for the user (without a line ending or a program's name),
// e.g. that the board is busy and the program waits. The caller decides where
// it goes and how it is marked (stderr, "splash-update: ").
using NoticeCallback = std::function<void(const std::string&)>;

// Asked between the tries of a wait for a busy lock, about every 50 ms: true
// to go on, false to give the wait up at once, as if its time were over. A
// program that must keep a window alive while it waits answers it there.
using KeepWaiting = std::function<bool()>;

// How long to wait for a busy board: SPLASH_BOARD_WAIT in whole seconds when
// set (0 = do not wait), else 30 s. A value that is not a whole number of
// seconds from 0 to 86400 throws BoardError. The programs call it before they
// open a board, so that a wrong value shows on an idle board too.
std::chrono::milliseconds BoardWaitFromEnvironment();

// An exclusive lock (os::HostFile::TryLock: flock(2) on POSIX), or a reader's
// shared one on a read-only board (ForReading), for as long as the object lives: on the board's ".lock" file, or on the board's flash image
// itself. The system drops it when the process dies, so a crash never leaves
// a board locked. A lock is per open file: a second BoardLock on the same
// board within one process waits for the first like any other program.
class BoardLock {
public:
    static constexpr const char* kLockFileName = ".lock";

    // Takes the lock at once when it is free, and writes this process into
    // the lock file as its holder (LockHolderRecord.h). When another program
    // holds it, tells `onBusy` once (unless the wait is zero) which program
    // that is, "board DIR is in use by splash-board (process 4711); waiting
    // up to 30 s for it", and retries until `wait` (by default
    // BoardWaitFromEnvironment()) has passed or `keepWaiting` says no more,
    // then throws BoardError "board DIR is busy: splash-board (process 4711)
    // is using it; set SPLASH_BOARD_WAIT=SECONDS to wait longer" ("to wait
    // for it" when it did not wait). Where the lock file names no holder (an
    // older program holds it, or one that has only just taken it), "another
    // program" instead, and the error is "board DIR is busy: another program
    // is using it". The lock file must be a regular file of the board
    // directory (a link is refused).
    explicit BoardLock(const std::filesystem::path& boardDir, const NoticeCallback& onBusy = {},
                       std::optional<std::chrono::milliseconds> wait = std::nullopt,
                       const KeepWaiting& keepWaiting = {});

    // The board's lock for a program that only reads the board: the one
    // above where the lock file opens for writing. Where it does not (a board
    // on a read-only mount, or one this user may not write), a shared lock on
    // the file opened for reading, which a writer's lock waits for as for any
    // other, and which records no holder; where not even that opens (a read-only board without a lock
    // file), none, and `notice` is told so once: the board is read without
    // its lock. Waits as above.
    static std::optional<BoardLock> ForReading(const std::filesystem::path& boardDir,
                                               const NoticeCallback& notice = {},
                                               std::optional<std::chrono::milliseconds> wait = std::nullopt,
                                               const KeepWaiting& keepWaiting = {});

    // The lock on the open flash image `imageFile` (the image's own file,
    // no other) of the board in `boardDir`, so that two boards whose
    // nand.img is one file wait for each other like two programs on one
    // board. Waits as above; the message names the image, and no holder:
    // nothing is written into the flash image.
    static BoardLock OnImage(const os::HostFile& imageFile, const std::filesystem::path& image,
                             const std::filesystem::path& boardDir,
                             const NoticeCallback& onBusy = {},
                             std::optional<std::chrono::milliseconds> wait = std::nullopt,
                             const KeepWaiting& keepWaiting = {});

    ~BoardLock();
    BoardLock(BoardLock&& other) noexcept;
    BoardLock& operator=(BoardLock&& other) noexcept;
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;

private:
    // What a busy lock is, in the user's words.
    struct Wording {
        std::string what;  // "board DIR"
        std::string busy;  // "board DIR is busy: another program is using it"
        // The lock file carries its holder's record (LockHolderRecord.h):
        // the board's own, not its flash image.
        bool recordsHolder = false;
    };
    BoardLock(os::HostFile file, const Wording& wording, const NoticeCallback& onBusy,
              std::optional<std::chrono::milliseconds> wait, const KeepWaiting& keepWaiting,
              os::HostFile::LockMode mode = os::HostFile::LockMode::Exclusive);
    static Wording OfBoard(const std::filesystem::path& boardDir);
    void Acquire(const Wording& wording, const NoticeCallback& onBusy, std::optional<std::chrono::milliseconds> wait,
                 const KeepWaiting& keepWaiting, os::HostFile::LockMode mode = os::HostFile::LockMode::Exclusive);
    void Release() noexcept;

    os::HostFile file_;
    bool recordsHolder_ = false;  // this lock wrote its holder's record, to be cleared as it goes
};

}  // namespace splash::board
