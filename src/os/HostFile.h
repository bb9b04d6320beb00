// The board's one seam to the host's file system: open files with positioned
// reads and writes, durable writes, exclusive locks, links refused, a file
// replaced at once by another, directories listed without following links,
// and the few facts of the environment the board needs (its variables, the
// user's data directory, the process's id). One implementation speaks POSIX
// (posix/HostFile.cpp), one Win32 (windows/HostFile.cpp), and one holds a
// whole file tree in memory (memory/), for tests that want no disk; a program
// links the host's own or the memory one, never both. The environment is the
// process's own on every one (posix/ and windows/Environment.cpp); the
// process's id comes with the files (the memory host has one of its own). Nothing
// here names a type of any system.
//
// Text that meets a path is UTF-8 on every host: on POSIX the bytes of the
// name as they are, on Windows the UTF-16 name converted, never the ANSI code
// page. Failures come back as a std::error_code whose message() is the
// system's own reason ("Permission denied" on POSIX).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace splash::os {

// A path's name as UTF-8 text, for messages and for the board's own files.
std::string PathText(const std::filesystem::path& path);
// The path that UTF-8 text names.
std::filesystem::path PathFromText(std::string_view text);

// An environment variable's value as UTF-8; none when it is not set.
std::optional<std::string> EnvironmentText(const char* name);

// Where the user's programs keep their data: ${XDG_DATA_HOME:-$HOME/.local/share}
// on POSIX (an XDG_DATA_HOME that is not absolute is ignored), %LOCALAPPDATA%
// on Windows. None when the environment does not say.
std::optional<std::filesystem::path> UserDataDirectory();
// What is missing when UserDataDirectory() gives none, in the user's words:
// "neither XDG_DATA_HOME nor HOME is set".
std::string_view UserDataDirectoryMissing();

// What stands at a name, the name itself: a link is not followed.
enum class EntryKind { Missing, Regular, Directory, Link, Other };
struct EntryStatus {
    EntryKind kind = EntryKind::Missing;
    // The POSIX permission bits, owner and group, kept for a file that
    // replaces this one; 0 on Windows, where the directory gives access.
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};
// None, with `error` set, when the name cannot be looked at; nothing there
// is EntryKind::Missing.
std::optional<EntryStatus> LookAt(const std::filesystem::path& path, std::error_code& error);

// Whether anything stands at the name itself, a link that leads nowhere
// included. A name that cannot be looked at for another reason than its
// absence (no permission, say) counts as taken.
bool AnythingAt(const std::filesystem::path& path);

// Makes the directory and each missing one above it; one already there,
// reached through links or not, is left as it is. False with `error` set
// when one cannot be made (something else standing at a name: "Not a
// directory"); false with `error` clear when, made, the name still does not
// lead to a directory.
bool MakeDirectories(const std::filesystem::path& dir, std::error_code& error);

// The path from the root: a relative one taken from the current directory.
std::optional<std::filesystem::path> AbsolutePath(const std::filesystem::path& path, std::error_code& error);
// The absolute path with every link followed and no "." or "..": the file's
// one name. None, with `error` set, when anything on the way is missing.
std::optional<std::filesystem::path> CanonicalPath(const std::filesystem::path& path, std::error_code& error);
// As CanonicalPath for as much of the path as is there; the rest, which is
// not, follows as it is given (lexically normal).
std::optional<std::filesystem::path> WeaklyCanonicalPath(const std::filesystem::path& path, std::error_code& error);

// Removes the name (a link itself, not what it points at). Nothing there is
// success.
bool RemoveEntry(const std::filesystem::path& path, std::error_code& error);

// Puts the file `from` in the place of `to` in one step: a reader of `to`
// sees the old file or the new, never neither (rename(2); on Windows
// MoveFileExW, replacing and writing through).
bool ReplaceEntry(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

// Which file a name or an open file is, as the host tells files apart: the
// device and inode on POSIX, the volume's serial number and the file ID on
// Windows. Two names of one file (links) have one identity.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    bool operator==(const FileIdentity&) const = default;
};
// The file the name leads to, links followed. None, with `error` set, when it
// cannot be looked at (nothing there included).
std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path, std::error_code& error);

// The directory's entries on the disk: a file made or renamed in it, or a
// name removed, survives the host losing power once this returns (fsync(2)
// of the directory). Windows writes renames through when they are made, so
// there it has nothing left to do.
bool FlushDirectory(const std::filesystem::path& dir, std::error_code& error);

// The number the host knows this process by, as its own tools show it
// (getpid(2); GetCurrentProcessId), for a lock's holder to be named by. It
// belongs with the files: the memory host, whose locks are all the one
// process's, always gives kMemoryHostProcessId, so that a test's messages
// are the same on every run.
std::uint64_t CurrentProcessId();
inline constexpr std::uint64_t kMemoryHostProcessId = 4242;

// One open file. Closed when the object goes.
class HostFile {
public:
    enum class Access { Read, Write, ReadWrite };
    enum class Creation {
        Existing,   // the file must be there
        OrCreate,   // opened when there, made when not
        Truncated,  // made, or emptied when there
        New,        // made; fails when anything stands at the name
    };
    struct Options {
        Access access = Access::Read;
        Creation creation = Creation::Existing;
        // Every write is on the disk when it returns (O_DSYNC; on Windows
        // written through and flushed on each write).
        bool writeThrough = false;
        // False: a link at the name fails the open rather than being followed.
        bool followLinks = true;
        // The open itself does not wait, for a FIFO's other end, say; reads
        // and writes wait as usual afterwards.
        bool openWithoutWaiting = false;
    };

    // A file made by this call gets mode 0644 (less the umask) on POSIX.
    static HostFile Open(const std::filesystem::path& path, const Options& options, std::error_code& error);

    HostFile() = default;
    HostFile(HostFile&& other) noexcept;
    HostFile& operator=(HostFile&& other) noexcept;
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    ~HostFile();

    bool is_open() const;
    // Closes it now, telling whether the system reported the close well.
    bool Close(std::error_code& error);

    // A plain file of data: no directory, link, FIFO or device.
    bool IsRegular(std::error_code& error) const;
    std::optional<std::uint64_t> Size(std::error_code& error) const;
    // Which file it is, to tell whether a name still leads to it.
    std::optional<FileIdentity> Identity(std::error_code& error) const;
    // Which file it is and how large, in one look (one fstat; on Windows one
    // GetFileInformationByHandle), for a check made before every request.
    struct Facts {
        FileIdentity identity;
        std::uint64_t size = 0;
    };
    std::optional<Facts> IdentityAndSize(std::error_code& error) const;

    // All of `buffer` from `offset` on. False with `error` set on a failure,
    // false with `error` clear when the file ends first.
    bool ReadAt(std::span<std::uint8_t> buffer, std::uint64_t offset, std::error_code& error) const;
    // All of `bytes` at `offset` (part may have been written when it fails).
    bool WriteAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::error_code& error);
    // Up to `buffer.size()` bytes from the file's own position on, which
    // moves on by as many; 0 at the end (and on a failure, with `error` set).
    // ReadAt on Windows moves that position too: a file is read one way.
    std::size_t Read(std::span<std::uint8_t> buffer, std::error_code& error);

    // Makes the file `bytes` long: what lies past it is dropped, room added
    // reads as zeros (ftruncate(2); SetFileInformationByHandle's end of file).
    bool SetSize(std::uint64_t bytes, std::error_code& error);

    // Sets aside room on the disk for `bytes`, so that a full disk shows as
    // one error before anything is written. A file system that cannot do it
    // is no failure.
    bool Reserve(std::uint64_t bytes, std::error_code& error);
    // The file's data and size on the disk (fsync; FlushFileBuffers).
    bool Flush(std::error_code& error);
    // The mode and, where the process may give it away, the owner of the
    // file `old` described, for a file that takes its place. Nothing on Windows.
    bool KeepAccessOf(const EntryStatus& old, std::error_code& error);

    // A second handle of the same open file, sharing its lock.
    HostFile Duplicate(std::error_code& error) const;

    // A lock on the file that goes with the process. An exclusive one is
    // waited for by every other open of the file, this process's own
    // included; a shared one only by an exclusive one, which waits for it in
    // turn, and it needs no write access: a file opened for reading takes it.
    // POSIX: flock(2). Windows: LockFileEx on a byte far past any data, so
    // that no read or write of the file meets it; Wine's lock is its own and
    // does not see a flock(2) taken by a Linux program.
    enum class LockResult { Taken, Busy, Failed };
    enum class LockMode { Exclusive, Shared };
    LockResult TryLock(std::error_code& error, LockMode mode = LockMode::Exclusive);
    void Unlock() noexcept;

private:
    explicit HostFile(std::intptr_t native) : native_(native) {}
    friend class HostDirectory;

    // One read or write of the host's at `offset`: the bytes it moved, 0 at
    // the end of the file (for a write: the disk took nothing), or nothing
    // with `error` set. ReadAt and WriteAt go on until all are moved.
    std::optional<std::size_t> ReadSomeAt(std::span<std::uint8_t> buffer, std::uint64_t offset,
                                          std::error_code& error) const;
    std::optional<std::size_t> WriteSomeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                           std::error_code& error);

    std::intptr_t native_ = -1;  // a descriptor on POSIX, a HANDLE on Windows
    bool writeThrough_ = false;  // Windows: each write is flushed
    bool locked_ = false;        // Windows: the lock is this handle's
};

// One open directory, whose entries are reached by name without following a
// link. POSIX keeps the directory itself open (openat), so that a name is
// looked up where the directory is, even if it moves; Windows goes by its path.
class HostDirectory {
public:
    // The directory at `path`, which may be reached through links.
    static HostDirectory Open(const std::filesystem::path& path, std::error_code& error);

    HostDirectory() = default;
    HostDirectory(HostDirectory&& other) noexcept;
    HostDirectory& operator=(HostDirectory&& other) noexcept;
    HostDirectory(const HostDirectory&) = delete;
    HostDirectory& operator=(const HostDirectory&) = delete;
    ~HostDirectory();

    bool is_open() const;
    // Where it was opened: the path given, then the names below it.
    const std::filesystem::path& path() const { return path_; }

    // The names of its entries ("." and ".." left out), in no set order.
    // On Windows a name that UTF-8 cannot carry is left out as well.
    std::optional<std::vector<std::string>> Names(std::error_code& error) const;
    // The directory of that name in it; a link fails.
    HostDirectory OpenDirectory(const std::string& name, std::error_code& error) const;
    // The file of that name in it, for reading; a link fails, and the open
    // does not wait (a FIFO). The caller checks IsRegular.
    HostFile OpenFile(const std::string& name, std::error_code& error) const;

private:
    // Lets go of what the host keeps open for an open directory.
    static void Release(std::intptr_t native) noexcept;

    std::intptr_t native_ = -1;       // POSIX: the directory's descriptor
    std::filesystem::path path_;      // where it is (Windows reaches its entries by it)
};

}  // namespace splash::os
