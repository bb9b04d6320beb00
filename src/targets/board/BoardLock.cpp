#include "targets/board/BoardLock.h"

#include <thread>
#include <utility>

#include "targets/board/AtomicFile.h"
#include "targets/board/LockHolderRecord.h"
#include "targets/board/SystemError.h"
#include "text/EscapedInput.h"

namespace splash::board {

namespace {

constexpr std::chrono::seconds kDefaultWait{30};
constexpr std::chrono::milliseconds kRetryInterval{50};

// The board's lock file, opened for writing (made when missing) or for
// reading; closed again, with BoardError, when something other than a
// regular file stands there. A failed open leaves `error` set.
os::HostFile OpenLockFile(const std::filesystem::path& file, bool forWriting, std::error_code& error) {
    using Access = os::HostFile::Access;
    using Creation = os::HostFile::Creation;
    os::HostFile opened = os::HostFile::Open(file,
                                             {.access = forWriting ? Access::ReadWrite : Access::Read,
                                              .creation = forWriting ? Creation::OrCreate : Creation::Existing,
                                              .followLinks = false,
                                              .openWithoutWaiting = true},
                                             error);
    if (opened.is_open() && !opened.IsRegular(error)) {
        opened = os::HostFile();
        RefuseUnlessRegular(file);  // put there since the first look: says what it is
        throw BoardError(os::PathText(file) + " is not a regular file");
    }
    return opened;
}

}  // namespace

std::chrono::milliseconds BoardWaitFromEnvironment() {
    const std::optional<std::string> value = os::EnvironmentText("SPLASH_BOARD_WAIT");
    if (!value || value->empty()) return kDefaultWait;
    const std::string text = *value;
    // A day is far more than any program takes; the bound keeps the sum in range.
    constexpr unsigned long kMaxSeconds = 86400;
    unsigned long seconds = 0;
    bool valid = !text.empty() && text.size() <= 9;
    for (char c : text) valid = valid && c >= '0' && c <= '9';
    if (valid) seconds = std::stoul(text);
    if (!valid || seconds > kMaxSeconds) {
        throw BoardError("SPLASH_BOARD_WAIT must be a whole number of seconds from 0 to 86400, not \"" +
                         text::Abbreviated(text) + "\"");
    }
    return std::chrono::seconds(seconds);
}

BoardLock::BoardLock(const std::filesystem::path& boardDir, const NoticeCallback& onBusy,
                     std::optional<std::chrono::milliseconds> wait, const KeepWaiting& keepWaiting) {
    const std::filesystem::path file = boardDir / kLockFileName;
    // A link would have the lock file made, or opened, wherever it points.
    RefuseUnlessRegular(file);
    std::error_code error;
    file_ = OpenLockFile(file, true, error);
    if (!file_.is_open()) ThrowSystemError("cannot lock board " + os::PathText(boardDir), error);
    Acquire(OfBoard(boardDir), onBusy, wait, keepWaiting);
}

std::optional<BoardLock> BoardLock::ForReading(const std::filesystem::path& boardDir, const NoticeCallback& notice,
                                               std::optional<std::chrono::milliseconds> wait,
                                               const KeepWaiting& keepWaiting) {
    const std::filesystem::path file = boardDir / kLockFileName;
    RefuseUnlessRegular(file);
    std::error_code writing;
    os::HostFile opened = OpenLockFile(file, true, writing);
    if (opened.is_open()) return BoardLock(std::move(opened), OfBoard(boardDir), notice, wait, keepWaiting);
    std::error_code reading;
    opened = OpenLockFile(file, false, reading);
    if (opened.is_open()) {
        return BoardLock(std::move(opened), OfBoard(boardDir), notice, wait, keepWaiting,
                         os::HostFile::LockMode::Shared);
    }
    if (notice) notice(WithReason("cannot lock board " + os::PathText(boardDir), writing) + "; it is read without its lock");
    return std::nullopt;
}

BoardLock::Wording BoardLock::OfBoard(const std::filesystem::path& boardDir) {
    return {"board " + os::PathText(boardDir), "board " + os::PathText(boardDir) + " is busy: another program is using it",
            true};
}

BoardLock BoardLock::OnImage(const os::HostFile& imageFile, const std::filesystem::path& image,
                             const std::filesystem::path& boardDir, const NoticeCallback& onBusy,
                             std::optional<std::chrono::milliseconds> wait, const KeepWaiting& keepWaiting) {
    // A duplicate shares the image's open file, and so its lock, without
    // tying the lock's life to the image object's.
    std::error_code error;
    os::HostFile file = imageFile.Duplicate(error);
    if (!file.is_open()) ThrowSystemError("cannot lock " + os::PathText(image), error);
    // Where a link leads is what two boards share; name that.
    const std::filesystem::path shown = os::CanonicalPath(image, error).value_or(image);
    return BoardLock(std::move(file),
                     {"the flash image " + os::PathText(shown) + " of board " + os::PathText(boardDir),
                      "board " + os::PathText(boardDir) + " is busy: another program is using its flash image " +
                          os::PathText(shown),
                      false},
                     onBusy, wait, keepWaiting);
}

BoardLock::BoardLock(os::HostFile file, const Wording& wording, const NoticeCallback& onBusy,
                     std::optional<std::chrono::milliseconds> wait, const KeepWaiting& keepWaiting,
                     os::HostFile::LockMode mode)
    : file_(std::move(file)) {
    Acquire(wording, onBusy, wait, keepWaiting, mode);
}

void BoardLock::Acquire(const Wording& wording, const NoticeCallback& onBusy,
                        std::optional<std::chrono::milliseconds> wait, const KeepWaiting& keepWaiting,
                        os::HostFile::LockMode mode) {
    // Who holds the lock, for the messages: only the board's lock file,
    // never the flash image, carries a record of its holder.
    const auto holder = [&]() -> std::optional<LockHolder> {
        if (!wording.recordsHolder) return std::nullopt;
        return ReadHolderRecord(file_);
    };
    // Once held: the exclusive holder of the lock file says who it is; a
    // reader's shared lock may be one of several, and writes nothing.
    const auto taken = [&] {
        recordsHolder_ = wording.recordsHolder && mode == os::HostFile::LockMode::Exclusive && WriteHolderRecord(file_);
    };
    std::error_code error;
    const os::HostFile::LockResult first = file_.TryLock(error, mode);
    if (first == os::HostFile::LockResult::Taken) return taken();
    if (first == os::HostFile::LockResult::Failed) {
        file_ = os::HostFile();
        ThrowSystemError("cannot lock " + wording.what, error);
    }

    const std::chrono::milliseconds patience = wait ? *wait : BoardWaitFromEnvironment();
    if (patience.count() > 0 && onBusy) {
        const auto ms = patience.count();
        const std::string span = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
        const std::optional<LockHolder> holding = holder();
        onBusy(wording.what + " is in use by " + (holding ? HolderText(*holding) : "another program") +
               "; waiting up to " + span + " for it");
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kRetryInterval);
        if (file_.TryLock(error, mode) == os::HostFile::LockResult::Taken) return taken();
        if (keepWaiting && !keepWaiting()) break;
    }
    // Read again: the program that holds it now may not be the one that held it when the wait began.
    const std::optional<LockHolder> holding = holder();
    file_ = os::HostFile();
    if (!holding) throw BoardError(wording.busy);
    throw BoardError(wording.what + " is busy: " + HolderText(*holding) +
                     " is using it; set SPLASH_BOARD_WAIT=SECONDS to wait " +
                     (patience.count() > 0 ? "longer" : "for it"));
}

void BoardLock::Release() noexcept {
    if (!file_.is_open()) return;
    if (std::exchange(recordsHolder_, false)) ClearHolderRecord(file_);
    // Explicitly: another handle of the same open file (the image's own)
    // would otherwise keep the lock after this one is closed.
    file_.Unlock();
    file_ = os::HostFile();
}

BoardLock::~BoardLock() { Release(); }

BoardLock::BoardLock(BoardLock&& other) noexcept
    : file_(std::move(other.file_)), recordsHolder_(std::exchange(other.recordsHolder_, false)) {}

BoardLock& BoardLock::operator=(BoardLock&& other) noexcept {
    if (this != &other) {
        Release();
        file_ = std::move(other.file_);
        recordsHolder_ = std::exchange(other.recordsHolder_, false);
    }
    return *this;
}

}  // namespace splash::board
