// The host-file seam on Windows. Only <windows.h> and the standard library
// here: the system's own headers define Windows names of their own.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "os/HostFile.h"
#include "os/windows/WindowsText.h"

namespace splash::os {

namespace {

// ---- errors ----

// The system's reason for a Win32 error code, as FormatMessage gives it.
class Win32Category : public std::error_category {
public:
    const char* name() const noexcept override { return "win32"; }
    std::string message(int code) const override {
        wchar_t* text = nullptr;
        const DWORD units = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::wstring reason = units > 0 && text != nullptr ? std::wstring(text, units) : std::wstring();
        if (text != nullptr) ::LocalFree(text);
        // One line, without the line ending or the full stop the system adds.
        while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ' ||
                                   reason.back() == L'.')) {
            reason.pop_back();
        }
        if (reason.empty()) return "error " + std::to_string(code);
        return Utf8(reason);
    }
};

const std::error_category& Win32Errors() {
    static const Win32Category category;
    return category;
}

bool Failed(std::error_code& error, DWORD code = ::GetLastError()) {
    error = std::error_code(static_cast<int>(code), Win32Errors());
    return false;
}

bool NotFound(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

HANDLE Handle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }
std::intptr_t Native(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }
const std::intptr_t kNone = Native(INVALID_HANDLE_VALUE);

// Every file is shared as POSIX shares it: others may read, write, rename
// and remove it while it is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The lock's byte: far past the data of any image, so that the lock, which
// Windows enforces on reads and writes of its range, never meets one.
constexpr std::uint64_t kLockOffset = std::uint64_t{1} << 62;

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return where;
}

EntryKind KindOf(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Directory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
    return EntryKind::Regular;
}

// Opened without following a link: a link opened as itself is closed again.
bool RefuseLink(HANDLE handle, std::error_code& error) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return Failed(error);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Failed(error, ERROR_CANT_ACCESS_FILE);
    return true;
}

DWORD Attributes(const std::filesystem::path& path) { return ::GetFileAttributesW(path.c_str()); }

// The file's identity and size, as one look at the open file gives them.
std::optional<HostFile::Facts> FactsOf(HANDLE handle, std::error_code& error) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        Failed(error);
        return std::nullopt;
    }
    return HostFile::Facts{{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow},
                           (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow};
}

std::optional<FileIdentity> IdentityOf(HANDLE handle, std::error_code& error) {
    const std::optional<HostFile::Facts> facts = FactsOf(handle, error);
    if (!facts) return std::nullopt;
    return facts->identity;
}

}  // namespace

std::optional<EntryStatus> LookAt(const std::filesystem::path& path, std::error_code& error) {
    const DWORD attributes = Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) return EntryStatus{KindOf(attributes)};
    const DWORD code = ::GetLastError();
    if (NotFound(code)) return EntryStatus{};
    Failed(error, code);
    return std::nullopt;
}

bool RemoveEntry(const std::filesystem::path& path, std::error_code& error) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        return NotFound(code) || Failed(error, code);
    }
    // A link to a directory is a directory entry of its own.
    const bool directoryLink = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const BOOL removed = directoryLink ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str());
    if (removed) return true;
    const DWORD code = ::GetLastError();
    return NotFound(code) || Failed(error, code);
}

bool ReplaceEntry(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    return Failed(error);
}

std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path, std::error_code& error) {
    // No access asked for: the identity needs none, and a file open elsewhere
    // for anything is looked at all the same.
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Failed(error);
        return std::nullopt;
    }
    const std::optional<FileIdentity> identity = IdentityOf(handle, error);
    ::CloseHandle(handle);
    return identity;
}

bool FlushDirectory(const std::filesystem::path&, std::error_code&) { return true; }

// ---- HostFile ----

HostFile HostFile::Open(const std::filesystem::path& path, const Options& options, std::error_code& error) {
    DWORD access = 0;
    switch (options.access) {
        case Access::Read: access = GENERIC_READ; break;
        case Access::Write: access = GENERIC_WRITE; break;
        case Access::ReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    DWORD creation = OPEN_EXISTING;
    switch (options.creation) {
        case Creation::Existing: creation = OPEN_EXISTING; break;
        case Creation::OrCreate: creation = OPEN_ALWAYS; break;
        case Creation::Truncated: creation = CREATE_ALWAYS; break;
        case Creation::New: creation = CREATE_NEW; break;
    }
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (options.writeThrough) flags |= FILE_FLAG_WRITE_THROUGH;
    if (!options.followLinks) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE handle = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, creation, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Failed(error);
        return {};
    }
    HostFile file(Native(handle));
    file.writeThrough_ = options.writeThrough;
    if (!options.followLinks && !RefuseLink(handle, error)) return {};
    return file;
}

HostFile::HostFile(HostFile&& other) noexcept
    : native_(std::exchange(other.native_, kNone)),
      writeThrough_(other.writeThrough_),
      locked_(std::exchange(other.locked_, false)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
    if (this != &other) {
        if (is_open()) ::CloseHandle(Handle(native_));
        native_ = std::exchange(other.native_, kNone);
        writeThrough_ = other.writeThrough_;
        locked_ = std::exchange(other.locked_, false);
    }
    return *this;
}

HostFile::~HostFile() {
    if (is_open()) ::CloseHandle(Handle(native_));
}

bool HostFile::is_open() const { return native_ != kNone; }

bool HostFile::Close(std::error_code& error) {
    return ::CloseHandle(Handle(std::exchange(native_, kNone))) || Failed(error);
}

bool HostFile::IsRegular(std::error_code& error) const {
    if (::GetFileType(Handle(native_)) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(native_), &info)) return Failed(error);
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

std::optional<std::uint64_t> HostFile::Size(std::error_code& error) const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Handle(native_), &size)) {
        Failed(error);
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<FileIdentity> HostFile::Identity(std::error_code& error) const {
    return IdentityOf(Handle(native_), error);
}

std::optional<HostFile::Facts> HostFile::IdentityAndSize(std::error_code& error) const {
    return FactsOf(Handle(native_), error);
}

std::optional<std::size_t> HostFile::ReadSomeAt(std::span<std::uint8_t> buffer, std::uint64_t offset,
                                                std::error_code& error) const {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    OVERLAPPED where = At(offset);
    DWORD got = 0;
    if (::ReadFile(Handle(native_), buffer.data(), chunk, &got, &where)) return got;
    const DWORD code = ::GetLastError();
    if (code == ERROR_HANDLE_EOF) return 0;
    Failed(error, code);
    return std::nullopt;
}

std::optional<std::size_t> HostFile::WriteSomeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                                 std::error_code& error) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    OVERLAPPED where = At(offset);
    DWORD put = 0;
    // Written through is not always on the disk yet (Wine passes the flag
    // by): each write is flushed, as O_DSYNC does on POSIX.
    if (!::WriteFile(Handle(native_), bytes.data(), chunk, &put, &where) ||
        (writeThrough_ && !::FlushFileBuffers(Handle(native_)))) {
        Failed(error);
        return std::nullopt;
    }
    return put;
}

std::size_t HostFile::Read(std::span<std::uint8_t> buffer, std::error_code& error) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(Handle(native_), buffer.data(), chunk, &got, nullptr)) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_HANDLE_EOF && code != ERROR_BROKEN_PIPE) Failed(error, code);
        return 0;
    }
    return got;
}

bool HostFile::SetSize(std::uint64_t bytes, std::error_code& error) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(bytes);
    return ::SetFileInformationByHandle(Handle(native_), FileEndOfFileInfo, &end, sizeof end) || Failed(error);
}

bool HostFile::Reserve(std::uint64_t bytes, std::error_code& error) {
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes);
    if (::SetFileInformationByHandle(Handle(native_), FileAllocationInfo, &allocation, sizeof allocation)) return true;
    const DWORD code = ::GetLastError();
    // A full disk is the failure to tell; a file system without it just goes on.
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) return Failed(error, code);
    return true;
}

bool HostFile::Flush(std::error_code& error) { return ::FlushFileBuffers(Handle(native_)) || Failed(error); }

bool HostFile::KeepAccessOf(const EntryStatus&, std::error_code&) {
    // A file made in the directory takes the directory's access, as the one it replaces did.
    return true;
}

HostFile HostFile::Duplicate(std::error_code& error) const {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!::DuplicateHandle(::GetCurrentProcess(), Handle(native_), ::GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        Failed(error);
        return {};
    }
    HostFile file(Native(copy));
    file.writeThrough_ = writeThrough_;
    return file;
}

HostFile::LockResult HostFile::TryLock(std::error_code& error, LockMode mode) {
    OVERLAPPED where = At(kLockOffset);
    const DWORD kind = mode == LockMode::Shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK;
    if (::LockFileEx(Handle(native_), kind | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        locked_ = true;
        return LockResult::Taken;
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return LockResult::Busy;
    Failed(error, code);
    return LockResult::Failed;
}

void HostFile::Unlock() noexcept {
    if (!is_open() || !locked_) return;
    OVERLAPPED where = At(kLockOffset);
    ::UnlockFileEx(Handle(native_), 0, 1, 0, &where);
    locked_ = false;
}

std::uint64_t CurrentProcessId() { return ::GetCurrentProcessId(); }

// ---- HostDirectory ----

HostDirectory HostDirectory::Open(const std::filesystem::path& path, std::error_code& error) {
    HostDirectory dir;
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        Failed(error);
        return dir;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        Failed(error, ERROR_DIRECTORY);
        return dir;
    }
    dir.native_ = 0;
    dir.path_ = path;
    return dir;
}

// A directory is reached by its path: nothing is kept open for it.
void HostDirectory::Release(std::intptr_t) noexcept {}

std::optional<std::vector<std::string>> HostDirectory::Names(std::error_code& error) const {
    WIN32_FIND_DATAW entry{};
    const std::wstring pattern = (path_ / L"*").native();
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    std::vector<std::string> names;
    if (search == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return names;
        Failed(error);
        return std::nullopt;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        std::string text = Utf8(name);
        if (!text.empty()) names.push_back(std::move(text));
    } while (::FindNextFileW(search, &entry));
    const DWORD code = ::GetLastError();
    ::FindClose(search);
    if (code != ERROR_NO_MORE_FILES) {
        Failed(error, code);
        return std::nullopt;
    }
    return names;
}

HostDirectory HostDirectory::OpenDirectory(const std::string& name, std::error_code& error) const {
    HostDirectory dir;
    const std::filesystem::path path = path_ / PathFromText(name);
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        Failed(error);
        return dir;
    }
    if (KindOf(attributes) != EntryKind::Directory) {
        Failed(error, (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? ERROR_CANT_ACCESS_FILE : ERROR_DIRECTORY);
        return dir;
    }
    dir.native_ = 0;
    dir.path_ = path;
    return dir;
}

HostFile HostDirectory::OpenFile(const std::string& name, std::error_code& error) const {
    return HostFile::Open(path_ / PathFromText(name), HostFile::Options{.followLinks = false}, error);
}

}  // namespace splash::os
