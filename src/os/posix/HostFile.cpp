// The host-file seam on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "os/HostFile.h"

static_assert(sizeof(off_t) == 8, "images beyond 2 GiB need 64-bit file offsets");

namespace splash::os {

namespace {

bool Failed(std::error_code& error) {
    error = std::error_code(errno, std::generic_category());
    return false;
}

int Descriptor(std::intptr_t native) { return static_cast<int>(native); }

// A call that a signal may break off before it has done anything, made again
// until it has done something or failed for another reason.
template <class Call>
auto UntilNotInterrupted(Call call) {
    while (true) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
    }
}

// The bytes a read or write moved, or nothing with `error` set.
std::optional<std::size_t> Moved(ssize_t result, std::error_code& error) {
    if (result >= 0) return static_cast<std::size_t>(result);
    Failed(error);
    return std::nullopt;
}

EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::Regular;
    if (S_ISDIR(mode)) return EntryKind::Directory;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

// Opened without waiting: the descriptor waits as usual from now on.
void WaitFromNowOn(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

std::optional<EntryStatus> LookAt(const std::filesystem::path& path, std::error_code& error) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        return EntryStatus{KindOf(status.st_mode), static_cast<std::uint32_t>(status.st_mode & 07777),
                           static_cast<std::uint32_t>(status.st_uid), static_cast<std::uint32_t>(status.st_gid)};
    }
    if (errno == ENOENT) return EntryStatus{};
    Failed(error);
    return std::nullopt;
}

bool RemoveEntry(const std::filesystem::path& path, std::error_code& error) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    return Failed(error);
}

bool ReplaceEntry(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
    return ::rename(from.c_str(), to.c_str()) == 0 || Failed(error);
}

std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path, std::error_code& error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        Failed(error);
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool FlushDirectory(const std::filesystem::path& dir, std::error_code& error) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failed(error);
    const bool flushed = UntilNotInterrupted([&] { return ::fsync(fd); }) == 0 || Failed(error);
    ::close(fd);
    return flushed;
}

// ---- HostFile ----

HostFile HostFile::Open(const std::filesystem::path& path, const Options& options, std::error_code& error) {
    int flags = O_CLOEXEC;
    switch (options.access) {
        case Access::Read: flags |= O_RDONLY; break;
        case Access::Write: flags |= O_WRONLY; break;
        case Access::ReadWrite: flags |= O_RDWR; break;
    }
    switch (options.creation) {
        case Creation::Existing: break;
        case Creation::OrCreate: flags |= O_CREAT; break;
        case Creation::Truncated: flags |= O_CREAT | O_TRUNC; break;
        case Creation::New: flags |= O_CREAT | O_EXCL; break;
    }
    if (options.writeThrough) flags |= O_DSYNC;
    if (!options.followLinks) flags |= O_NOFOLLOW;
    if (options.openWithoutWaiting) flags |= O_NONBLOCK;
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        Failed(error);
        return {};
    }
    if (options.openWithoutWaiting) WaitFromNowOn(fd);
    return HostFile(fd);
}

HostFile::HostFile(HostFile&& other) noexcept
    : native_(std::exchange(other.native_, -1)),
      writeThrough_(other.writeThrough_),
      locked_(std::exchange(other.locked_, false)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
    if (this != &other) {
        if (is_open()) ::close(Descriptor(native_));
        native_ = std::exchange(other.native_, -1);
        writeThrough_ = other.writeThrough_;
        locked_ = std::exchange(other.locked_, false);
    }
    return *this;
}

HostFile::~HostFile() {
    if (is_open()) ::close(Descriptor(native_));
}

bool HostFile::is_open() const { return native_ >= 0; }

bool HostFile::Close(std::error_code& error) {
    return ::close(Descriptor(std::exchange(native_, -1))) == 0 || Failed(error);
}

bool HostFile::IsRegular(std::error_code& error) const {
    struct stat status {};
    if (::fstat(Descriptor(native_), &status) != 0) return Failed(error);
    return S_ISREG(status.st_mode);
}

std::optional<std::uint64_t> HostFile::Size(std::error_code& error) const {
    struct stat status {};
    if (::fstat(Descriptor(native_), &status) != 0) {
        Failed(error);
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

std::optional<FileIdentity> HostFile::Identity(std::error_code& error) const {
    struct stat status {};
    if (::fstat(Descriptor(native_), &status) != 0) {
        Failed(error);
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<HostFile::Facts> HostFile::IdentityAndSize(std::error_code& error) const {
    struct stat status {};
    if (::fstat(Descriptor(native_), &status) != 0) {
        Failed(error);
        return std::nullopt;
    }
    return Facts{{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
                 static_cast<std::uint64_t>(status.st_size)};
}

std::optional<std::size_t> HostFile::ReadSomeAt(std::span<std::uint8_t> buffer, std::uint64_t offset,
                                                std::error_code& error) const {
    return Moved(UntilNotInterrupted([&] {
                     return ::pread(Descriptor(native_), buffer.data(), buffer.size(), static_cast<off_t>(offset));
                 }),
                 error);
}

std::optional<std::size_t> HostFile::WriteSomeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                                 std::error_code& error) {
    return Moved(UntilNotInterrupted([&] {
                     return ::pwrite(Descriptor(native_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
                 }),
                 error);
}

std::size_t HostFile::Read(std::span<std::uint8_t> buffer, std::error_code& error) {
    return Moved(UntilNotInterrupted([&] { return ::read(Descriptor(native_), buffer.data(), buffer.size()); }),
                 error)
        .value_or(0);
}

bool HostFile::SetSize(std::uint64_t bytes, std::error_code& error) {
    return UntilNotInterrupted([&] { return ::ftruncate(Descriptor(native_), static_cast<off_t>(bytes)); }) == 0 ||
           Failed(error);
}

bool HostFile::Reserve(std::uint64_t bytes, std::error_code& error) {
    const int reserved = ::posix_fallocate(Descriptor(native_), 0, static_cast<off_t>(bytes));
    if (reserved == 0 || reserved == EOPNOTSUPP || reserved == EINVAL) return true;
    error = std::error_code(reserved, std::generic_category());
    return false;
}

bool HostFile::Flush(std::error_code& error) { return ::fsync(Descriptor(native_)) == 0 || Failed(error); }

bool HostFile::KeepAccessOf(const EntryStatus& old, std::error_code& error) {
    // Not the umask's mode: a file kept private stays private.
    if (::fchmod(Descriptor(native_), static_cast<mode_t>(old.mode)) != 0) return Failed(error);
    // Run as root on a user's board, the file stays the user's. A process
    // that may not give it away leaves it its own, as any new file.
    if (::fchown(Descriptor(native_), static_cast<uid_t>(old.owner), static_cast<gid_t>(old.group)) != 0 &&
        errno != EPERM) {
        return Failed(error);
    }
    return true;
}

HostFile HostFile::Duplicate(std::error_code& error) const {
    const int fd = ::fcntl(Descriptor(native_), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        Failed(error);
        return {};
    }
    return HostFile(fd);
}

HostFile::LockResult HostFile::TryLock(std::error_code& error, LockMode mode) {
    const int kind = mode == LockMode::Shared ? LOCK_SH : LOCK_EX;
    if (UntilNotInterrupted([&] { return ::flock(Descriptor(native_), kind | LOCK_NB); }) == 0) {
        return LockResult::Taken;
    }
    if (errno == EWOULDBLOCK) return LockResult::Busy;
    Failed(error);
    return LockResult::Failed;
}

void HostFile::Unlock() noexcept {
    if (is_open()) ::flock(Descriptor(native_), LOCK_UN);
}

std::uint64_t CurrentProcessId() { return static_cast<std::uint64_t>(::getpid()); }

// ---- HostDirectory ----

HostDirectory HostDirectory::Open(const std::filesystem::path& path, std::error_code& error) {
    HostDirectory dir;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Failed(error);
        return dir;
    }
    dir.native_ = fd;
    dir.path_ = path;
    return dir;
}

void HostDirectory::Release(std::intptr_t native) noexcept { ::close(Descriptor(native)); }

std::optional<std::vector<std::string>> HostDirectory::Names(std::error_code& error) const {
    // A duplicate to list with, since closedir closes the descriptor it lists.
    const int listFd = ::dup(Descriptor(native_));
    if (listFd < 0) {
        Failed(error);
        return std::nullopt;
    }
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        Failed(error);
        ::close(listFd);
        return std::nullopt;
    }
    ::rewinddir(dir);  // the duplicate shares its position with the original
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

HostDirectory HostDirectory::OpenDirectory(const std::string& name, std::error_code& error) const {
    HostDirectory dir;
    const int fd = ::openat(Descriptor(native_), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        Failed(error);
        return dir;
    }
    dir.native_ = fd;
    dir.path_ = path_ / PathFromText(name);
    return dir;
}

HostFile HostDirectory::OpenFile(const std::string& name, std::error_code& error) const {
    const int fd = ::openat(Descriptor(native_), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Failed(error);
        return {};
    }
    WaitFromNowOn(fd);
    return HostFile(fd);
}

}  // namespace splash::os
