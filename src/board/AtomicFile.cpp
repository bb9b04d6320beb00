#include "board/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "board/BoardError.h"
#include "board/SystemError.h"

namespace splash::board {

namespace {

constexpr const char* kMustBeRegular = "the board's own files must be regular files in the board directory";

[[noreturn]] void RefuseKind(const std::filesystem::path& file, bool link) {
    throw BoardError(file.string() + (link ? " is a symbolic link: " : " is not a regular file: ") + kMustBeRegular);
}

// The status of what stands at `file` itself (a link is not followed); none when nothing does.
std::optional<struct stat> StatusAt(const std::filesystem::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) == 0) return status;
    if (errno == ENOENT) return std::nullopt;
    ThrowSystemError("cannot look at " + file.string(), errno);
}

// Closes a descriptor when it goes out of scope.
class ClosedAtEnd {
public:
    explicit ClosedAtEnd(int fd) : fd_(fd) {}
    ~ClosedAtEnd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Close() { return ::close(std::exchange(fd_, -1)); }
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

private:
    int fd_;
};

}  // namespace

void RefuseUnlessRegular(const std::filesystem::path& file) {
    const std::optional<struct stat> status = StatusAt(file);
    if (status && !S_ISREG(status->st_mode)) RefuseKind(file, S_ISLNK(status->st_mode));
}

void RemoveName(const std::filesystem::path& file) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) ThrowSystemError("cannot remove " + file.string(), errno);
}

FileReplacement::FileReplacement(const std::filesystem::path& file, std::string_view text)
    : file_(file), temporary_(file.string() + ".tmp") {
    const std::optional<struct stat> old = StatusAt(file);
    if (old && !S_ISREG(old->st_mode)) RefuseKind(file, S_ISLNK(old->st_mode));

    // A leftover of an interrupted write, or a link put there: removing the
    // name never touches what a link points at, and O_EXCL makes the file anew.
    RemoveName(temporary_);
    const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) ThrowSystemError("cannot write " + temporary_.string(), errno);
    try {
        ClosedAtEnd closer(fd);
        const auto fail = [this] { ThrowSystemError("cannot write " + temporary_.string(), errno); };
        if (old) {
            // Not the umask's mode: a file kept private stays private.
            if (::fchmod(fd, old->st_mode & 07777) != 0) fail();
            // Run as root on a user's board, the file stays the user's. A process
            // that may not give it away leaves it its own, as any new file.
            if (::fchown(fd, old->st_uid, old->st_gid) != 0 && errno != EPERM) fail();
        }
        const char* next = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, next, left);
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) fail();
            next += written;
            left -= static_cast<std::size_t>(written);
        }
        // Without the sync a crash after the rename could leave an empty file in
        // place of both the old text and the new.
        if (::fsync(fd) != 0) fail();
        if (closer.Close() != 0) fail();
    } catch (...) {
        ::unlink(temporary_.c_str());
        throw;
    }
}

FileReplacement::~FileReplacement() {
    if (!committed_) ::unlink(temporary_.c_str());
}

void FileReplacement::Commit() {
    if (::rename(temporary_.c_str(), file_.c_str()) != 0) ThrowSystemError("cannot replace " + file_.string(), errno);
    committed_ = true;
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view text) {
    FileReplacement(file, text).Commit();
}

std::string ReadTextFile(const std::filesystem::path& file) {
    RefuseUnlessRegular(file);
    // Non-blocking, so that a FIFO put there between the check and the open cannot hang it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) ThrowSystemError("cannot read " + file.string(), errno);
    const ClosedAtEnd closer(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) ThrowSystemError("cannot read " + file.string(), errno);
    if (!S_ISREG(status.st_mode)) RefuseKind(file, false);

    std::string text;
    char buffer[8192];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ThrowSystemError("cannot read " + file.string(), errno);
        if (got == 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace splash::board
