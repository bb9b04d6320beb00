#include "board/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "board/BoardError.h"
#include "board/SystemError.h"

namespace splash::board {

namespace {

// Closes the descriptor and removes the temporary file unless the rename made it the real one.
class PendingFile {
public:
    PendingFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    ~PendingFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(path_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int fd() const { return fd_; }
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }
    void Commit() { committed_ = true; }

private:
    int fd_;
    std::filesystem::path path_;
    bool committed_ = false;
};

}  // namespace

void WriteFileAtomically(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) ThrowSystemError("cannot write " + temporary.string(), errno);
    PendingFile pending(fd, temporary);

    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(pending.fd(), next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            ThrowSystemError("cannot write " + temporary.string(), errno);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    // Without the sync a crash after the rename could leave an empty file in
    // place of both the old text and the new.
    if (::fsync(pending.fd()) != 0) ThrowSystemError("cannot write " + temporary.string(), errno);
    if (pending.Close() != 0) ThrowSystemError("cannot write " + temporary.string(), errno);
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        ThrowSystemError("cannot replace " + file.string(), errno);
    }
    pending.Commit();
}

std::string ReadTextFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) ThrowSystemError("cannot read " + file.string(), errno);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw BoardError("cannot read " + file.string());
    return text.str();
}

}  // namespace splash::board
