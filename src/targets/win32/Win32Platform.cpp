#include "targets/win32/Win32Platform.h"

#include <filesystem>

#include "os/TextEncoding.h"
#include "targets/board/UsbDisk.h"

namespace splash::win32 {

namespace {

std::u16string_view Terminated(const char16_t* text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// A path as the host's own calls take it: its separators the host's.
std::u16string HostText(const std::filesystem::path& path) {
    std::filesystem::path preferred = path;
    return preferred.make_preferred().u16string();
}

// The names below `directory` that lead to `file`, joined by backslashes.
std::u16string NamesBelow(const std::filesystem::path& file, const std::filesystem::path& directory) {
    std::u16string names;
    for (const std::filesystem::path& name : file.lexically_relative(directory)) {
        if (!names.empty()) names += u'\\';
        names += name.u16string();
    }
    return names;
}

}  // namespace

Win32Platform::Win32Platform(board::BoardPlatform& board, os::windows::HostApi& api)
    : PlatformWrapper(board), board_(board), api_(api) {}

Win32Platform::~Win32Platform() {
    for (auto& [value, file] : files_) api_.CloseFile(file.real);
    for (auto& [value, key] : keys_) api_.CloseKey(key);
}

Platform& Win32Platform::Board() {
    lastErrorIsOurs_ = false;
    return board_;
}

BOOL Win32Platform::Fail(DWORD error) {
    lastError_ = error;
    lastErrorIsOurs_ = true;
    return FALSE;
}

DWORD Win32Platform::GetLastError() { return lastErrorIsOurs_ ? lastError_ : board_.GetLastError(); }

Win32Platform::OpenFile* Win32Platform::FindFile(HANDLE handle) {
    const auto found = files_.find(static_cast<std::uintptr_t>(handle));
    return found == files_.end() ? nullptr : &found->second;
}

// ---- files ----

HANDLE Win32Platform::CreateFileW(const char16_t* name, DWORD access, DWORD shareMode, void* security,
                                  DWORD creation, DWORD flags, HANDLE templateFile) {
    const std::u16string_view path = Terminated(name);
    // What is no read of a file of the disk the board answers, refusals
    // included: devices, other paths, a write or a creation on the read-only
    // disk, anything while the board is not held.
    const bool diskRead = name != nullptr && board_.held() && board::UsbDisk::Names(path) &&
                          (access & GENERIC_WRITE) == 0 && creation == OPEN_EXISTING;
    if (!diskRead) return Board().CreateFileW(name, access, shareMode, security, creation, flags, templateFile);

    // The disk's own rules find the file, as on the board: the same file, or the same error.
    const board::UsbDisk& disk = board_.usbDisk();
    const board::UsbDiskFile found = disk.Open(path);
    if (!found.opened()) {
        Fail(found.error);
        return INVALID_HANDLE_VALUE;
    }
    // Then the real system opens that file, by the names the disk's rules found,
    // and only if it is still that file there.
    const os::windows::HostOpened opened =
        api_.OpenForReading(HostText(disk.directory()), NamesBelow(found.hostPath, disk.directory()));
    if (opened.handle == 0) {
        // As on the board: whatever kept the file from opening, there is no file to read.
        Fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::uintptr_t value = nextFile_;
    nextFile_ += 4;
    files_.emplace(value, OpenFile{opened.handle, board_.Hold()});
    lastErrorIsOurs_ = true;
    lastError_ = NO_ERROR;
    return HANDLE{value};
}

BOOL Win32Platform::ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped) {
    OpenFile* opened = FindFile(file);
    if (opened == nullptr) return Board().ReadFile(file, buffer, bytesToRead, bytesRead, overlapped);
    if (bytesRead != nullptr) *bytesRead = 0;
    if (buffer == nullptr && bytesToRead != 0) return Fail(ERROR_INVALID_PARAMETER);
    auto* into = static_cast<std::uint8_t*>(buffer);
    DWORD done = 0;
    // As the board reads: up to the count asked for or the end of the file.
    while (done < bytesToRead) {
        std::uint32_t got = 0;
        std::uint32_t error = 0;
        if (!api_.ReadBytes(opened->real, into + done, bytesToRead - done, got, error)) {
            if (bytesRead != nullptr) *bytesRead = done;
            return Fail(ERROR_READ_FAULT);
        }
        if (got == 0) break;
        done += got;
    }
    if (bytesRead != nullptr) *bytesRead = done;
    return TRUE;
}

DWORD Win32Platform::GetFileSize(HANDLE file, DWORD* sizeHigh) {
    OpenFile* opened = FindFile(file);
    if (opened == nullptr) return Board().GetFileSize(file, sizeHigh);
    std::uint32_t error = 0;
    const std::optional<std::uint64_t> size = api_.FileSize(opened->real, error);
    if (!size) {
        Fail(ERROR_READ_FAULT);
        return INVALID_FILE_SIZE;
    }
    if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(*size >> 32);
    // A low part of 0xFFFFFFFF is a real size only when the error says so.
    lastError_ = NO_ERROR;
    lastErrorIsOurs_ = true;
    return static_cast<DWORD>(*size);
}

BOOL Win32Platform::CloseHandle(HANDLE handle) {
    const auto found = files_.find(static_cast<std::uintptr_t>(handle));
    if (found == files_.end()) return Board().CloseHandle(handle);
    api_.CloseFile(found->second.real);
    files_.erase(found);  // and with it the file's hold on the board
    return TRUE;
}

// ---- registry ----

bool Win32Platform::RealKey(HKEY key, os::windows::HostKey& real) const {
    if (key == HKEY_CURRENT_USER) {
        real = api_.CurrentUserKey();
        return true;
    }
    const auto found = keys_.find(static_cast<std::uintptr_t>(key));
    if (found == keys_.end()) return false;
    real = found->second;
    return true;
}

HKEY Win32Platform::AddKey(os::windows::HostKey real) {
    const std::uintptr_t value = nextKey_;
    nextKey_ += 4;
    keys_.emplace(value, real);
    return HKEY{value};
}

LONG Win32Platform::RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result) {
    os::windows::HostKey parent = 0;
    if (result == nullptr) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    if (!RealKey(key, parent)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    os::windows::HostKey opened = 0;
    const LONG status = api_.OpenKey(parent, std::u16string(Terminated(subKey)), options, access, opened);
    if (status == ERROR_SUCCESS) *result = AddKey(opened);
    return status;
}

LONG Win32Platform::RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD, char16_t*, DWORD options,
                                    REGSAM access, void*, HKEY* result, DWORD* disposition) {
    os::windows::HostKey parent = 0;
    if (result == nullptr) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    if (!RealKey(key, parent)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    os::windows::HostKey created = 0;
    std::uint32_t how = 0;
    const LONG status = api_.CreateKey(parent, std::u16string(Terminated(subKey)), options, access, created, how);
    if (status != ERROR_SUCCESS) return status;
    *result = AddKey(created);
    if (disposition != nullptr) *disposition = how;
    return ERROR_SUCCESS;
}

LONG Win32Platform::RegSetValueExW(HKEY key, const char16_t* valueName, DWORD, DWORD type, const BYTE* data,
                                   DWORD dataSize) {
    os::windows::HostKey real = 0;
    if (!RealKey(key, real)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    return api_.SetValue(real, std::u16string(Terminated(valueName)), type, data, dataSize);
}

LONG Win32Platform::RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;  // a predefined key is never closed
    const auto found = keys_.find(static_cast<std::uintptr_t>(key));
    if (found == keys_.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    const LONG status = api_.CloseKey(found->second);
    keys_.erase(found);
    return status;
}

// ---- process ----

void Win32Platform::Sleep(DWORD milliseconds) { api_.Pause(milliseconds); }

void Win32Platform::WriteConsole(std::u16string_view text) {
    console_ += os::Utf16ToUtf8(text);
    board_.WriteConsole(text);
}

// ---- the board's ----

BOOL Win32Platform::KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                    DWORD* bytesReturned) {
    return Board().KernelIoControl(code, in, inSize, out, outSize, bytesReturned);
}

BOOL Win32Platform::DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                    DWORD* bytesReturned, void* overlapped) {
    return Board().DeviceIoControl(device, code, in, inSize, out, outSize, bytesReturned, overlapped);
}

HANDLE Win32Platform::FindFirstStore(STOREINFO* info) { return Board().FindFirstStore(info); }

BOOL Win32Platform::FindNextStore(HANDLE search, STOREINFO* info) { return Board().FindNextStore(search, info); }

HANDLE Win32Platform::OpenStore(const char16_t* deviceName) { return Board().OpenStore(deviceName); }

}  // namespace splash::win32
