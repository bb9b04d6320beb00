#include "board/BoardLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>

#include "board/AtomicFile.h"
#include "board/MessageText.h"
#include "board/SystemError.h"

namespace splash::board {

namespace {

constexpr std::chrono::seconds kDefaultWait{30};
constexpr std::chrono::milliseconds kRetryInterval{50};

bool TryLock(int fd) {
    while (true) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;  // errno tells busy (EWOULDBLOCK) from broken
    }
}

}  // namespace

std::chrono::milliseconds BoardWaitFromEnvironment() {
    const char* value = std::getenv("SPLASH_BOARD_WAIT");
    if (value == nullptr || *value == '\0') return kDefaultWait;
    const std::string text = value;
    // A day is far more than any program takes; the bound keeps the sum in range.
    constexpr unsigned long kMaxSeconds = 86400;
    unsigned long seconds = 0;
    bool valid = !text.empty() && text.size() <= 9;
    for (char c : text) valid = valid && c >= '0' && c <= '9';
    if (valid) seconds = std::stoul(text);
    if (!valid || seconds > kMaxSeconds) {
        throw BoardError("SPLASH_BOARD_WAIT must be a whole number of seconds from 0 to 86400, not \"" +
                         Abbreviated(text) + "\"");
    }
    return std::chrono::seconds(seconds);
}

BoardLock::BoardLock(const std::filesystem::path& boardDir, const NoticeCallback& onBusy,
                     std::optional<std::chrono::milliseconds> wait) {
    const std::filesystem::path file = boardDir / kLockFileName;
    // A link would have the lock file made, or opened, wherever it points.
    RefuseUnlessRegular(file);
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd_ < 0) ThrowSystemError("cannot lock board " + boardDir.string(), errno);
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(std::exchange(fd_, -1));
        RefuseUnlessRegular(file);  // put there since the first look: says what it is
        throw BoardError(file.string() + " is not a regular file");
    }
    Acquire({"board " + boardDir.string(), "board " + boardDir.string() + " is busy: another program is using it"},
            onBusy, wait);
}

BoardLock BoardLock::OnImage(int imageFd, const std::filesystem::path& image, const std::filesystem::path& boardDir,
                             const NoticeCallback& onBusy, std::optional<std::chrono::milliseconds> wait) {
    // A duplicate shares the image's open file, and so its lock, without
    // tying the lock's life to the image object's.
    const int fd = ::fcntl(imageFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) ThrowSystemError("cannot lock " + image.string(), errno);
    // Where a link leads is what two boards share; name that.
    std::error_code error;
    std::filesystem::path shown = std::filesystem::canonical(image, error);
    if (error) shown = image;
    return BoardLock(fd,
                     {"the flash image " + shown.string() + " of board " + boardDir.string(),
                      "board " + boardDir.string() + " is busy: another program is using its flash image " +
                          shown.string()},
                     onBusy, wait);
}

BoardLock::BoardLock(int fd, const Wording& wording, const NoticeCallback& onBusy,
                     std::optional<std::chrono::milliseconds> wait)
    : fd_(fd) {
    Acquire(wording, onBusy, wait);
}

void BoardLock::Acquire(const Wording& wording, const NoticeCallback& onBusy,
                        std::optional<std::chrono::milliseconds> wait) {
    if (TryLock(fd_)) return;
    if (errno != EWOULDBLOCK) {
        const int error = errno;
        ::close(std::exchange(fd_, -1));
        ThrowSystemError("cannot lock " + wording.what, error);
    }

    const std::chrono::milliseconds patience = wait ? *wait : BoardWaitFromEnvironment();
    if (patience.count() > 0 && onBusy) {
        const auto ms = patience.count();
        const std::string span = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
        onBusy(wording.what + " is in use by another program; waiting up to " + span + " for it");
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kRetryInterval);
        if (TryLock(fd_)) return;
    }
    ::close(std::exchange(fd_, -1));
    throw BoardError(wording.busy);
}

void BoardLock::Release() noexcept {
    if (fd_ < 0) return;
    // Explicitly: another descriptor of the same open file (the image's own)
    // would otherwise keep the lock after this one is closed.
    ::flock(fd_, LOCK_UN);
    ::close(std::exchange(fd_, -1));
}

BoardLock::~BoardLock() { Release(); }

BoardLock::BoardLock(BoardLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

BoardLock& BoardLock::operator=(BoardLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

}  // namespace splash::board
