// The real calls behind HostApi. This file includes <windows.h> and the
// standard library only: none of the system's headers, whose names the
// Windows headers define as macros.
#include <windows.h>

#include <string>

#include "os/windows/HostApi.h"

namespace splash::os::windows {

namespace {

// wchar_t is 16 bits on Windows: the same units as char16_t.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// Where an open file or directory really is, every link on the way resolved.
std::optional<std::wstring> FinalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD units = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (units == 0) return std::nullopt;
        if (units < path.size()) {
            path.resize(units);
            return path;
        }
        path.resize(units + 1);
    }
}

std::optional<std::wstring> FinalPath(const std::wstring& name, DWORD flags) {
    HANDLE handle = ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::wstring> path = FinalPath(handle);
    ::CloseHandle(handle);
    return path;
}

HANDLE AsHandle(HostHandle handle) { return reinterpret_cast<HANDLE>(handle); }
HKEY AsKey(HostKey key) { return reinterpret_cast<HKEY>(key); }

class Win32HostApi final : public HostApi {
public:
    HostOpened OpenForReading(const std::u16string& directory, const std::u16string& relative) override {
        const std::optional<std::wstring> root = FinalPath(Wide(directory), FILE_FLAG_BACKUP_SEMANTICS);
        if (!root) return {0, ERROR_PATH_NOT_FOUND};
        const std::wstring name = Wide(directory) + L"\\" + Wide(relative);
        // A link in the last component is opened itself, and then refused below.
        HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) return {0, ::GetLastError()};
        BY_HANDLE_FILE_INFORMATION information{};
        const bool plainFile = ::GetFileType(file) == FILE_TYPE_DISK &&
                               ::GetFileInformationByHandle(file, &information) &&
                               (information.dwFileAttributes &
                                (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
        const std::optional<std::wstring> reached = plainFile ? FinalPath(file) : std::nullopt;
        if (!reached || *reached != *root + L"\\" + Wide(relative)) {
            ::CloseHandle(file);
            return {0, ERROR_FILE_NOT_FOUND};
        }
        return {reinterpret_cast<HostHandle>(file), 0};
    }

    bool ReadBytes(HostHandle file, void* buffer, std::uint32_t bytes, std::uint32_t& read,
                   std::uint32_t& error) override {
        DWORD got = 0;
        const BOOL done = ::ReadFile(AsHandle(file), buffer, bytes, &got, nullptr);
        read = got;
        error = done ? 0 : ::GetLastError();
        return done != FALSE;
    }

    std::optional<std::uint64_t> FileSize(HostHandle file, std::uint32_t& error) override {
        DWORD high = 0;
        const DWORD low = ::GetFileSize(AsHandle(file), &high);
        if (low == INVALID_FILE_SIZE) {
            const DWORD why = ::GetLastError();
            if (why != NO_ERROR) {
                error = why;
                return std::nullopt;
            }
        }
        error = 0;
        return (static_cast<std::uint64_t>(high) << 32) | low;
    }

    void CloseFile(HostHandle file) override { ::CloseHandle(AsHandle(file)); }

    HostKey CurrentUserKey() override { return reinterpret_cast<HostKey>(HKEY_CURRENT_USER); }

    std::int32_t OpenKey(HostKey parent, const std::u16string& subKey, std::uint32_t options,
                         std::uint32_t access, HostKey& result) override {
        HKEY opened = nullptr;
        const LONG status = ::RegOpenKeyExW(AsKey(parent), Wide(subKey).c_str(), options, access, &opened);
        result = status == ERROR_SUCCESS ? reinterpret_cast<HostKey>(opened) : 0;
        return status;
    }

    std::int32_t CreateKey(HostKey parent, const std::u16string& subKey, std::uint32_t options,
                           std::uint32_t access, HostKey& result, std::uint32_t& disposition) override {
        HKEY created = nullptr;
        DWORD how = 0;
        const LONG status = ::RegCreateKeyExW(AsKey(parent), Wide(subKey).c_str(), 0, nullptr, options, access,
                                              nullptr, &created, &how);
        result = status == ERROR_SUCCESS ? reinterpret_cast<HostKey>(created) : 0;
        disposition = how;
        return status;
    }

    std::int32_t SetValue(HostKey key, const std::u16string& name, std::uint32_t type, const std::uint8_t* data,
                          std::uint32_t bytes) override {
        return ::RegSetValueExW(AsKey(key), Wide(name).c_str(), 0, type, data, bytes);
    }

    std::int32_t CloseKey(HostKey key) override { return ::RegCloseKey(AsKey(key)); }

    void Pause(std::uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

HostApi& RealHostApi() {
    static Win32HostApi api;
    return api;
}

}  // namespace splash::os::windows
