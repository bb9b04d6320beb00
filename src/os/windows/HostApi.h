// The few calls of the desktop Windows API that the program makes for itself,
// in standard types only. Windows' own headers define many of the platform's
// names (HANDLE, DWORD, ERROR_SUCCESS, ...) as macros, so they never meet the
// system's headers in one file: HostApi.cpp beside it, which includes <windows.h>
// alone, makes these calls for real, and the tests answer them from a script.
//
// Error codes are the platform's own numbers (2 file not found, 5 access
// denied, ...), returned rather than left for a GetLastError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace splash::os::windows {

// A real handle or registry key, as an opaque word; 0 is none.
using HostHandle = std::uintptr_t;
using HostKey = std::uintptr_t;

// A file opened for reading, or why not.
struct HostOpened {
    HostHandle handle = 0;
    std::uint32_t error = 0;
};

class HostApi {
public:
    virtual ~HostApi() = default;

    // Opens the file `relative` (names joined by backslashes) below `directory`
    // for reading, shared for reading and writing. Nothing opens (error 2) but a
    // regular file that is that very file below the directory as the directory
    // itself resolves: a link in the last component or on the way is refused,
    // also where the directory's listing does not show it as one (Wine shows a
    // Unix link as what it points to).
    virtual HostOpened OpenForReading(const std::u16string& directory, const std::u16string& relative) = 0;
    // Reads up to `bytes` into `buffer`; `read` says how many arrived (0 at the end).
    virtual bool ReadBytes(HostHandle file, void* buffer, std::uint32_t bytes, std::uint32_t& read,
                           std::uint32_t& error) = 0;
    virtual std::optional<std::uint64_t> FileSize(HostHandle file, std::uint32_t& error) = 0;
    virtual void CloseFile(HostHandle file) = 0;

    // The registry: the real HKEY_CURRENT_USER, and keys below it. The results
    // are the registry's own (0 success).
    virtual HostKey CurrentUserKey() = 0;
    virtual std::int32_t OpenKey(HostKey parent, const std::u16string& subKey, std::uint32_t options,
                                 std::uint32_t access, HostKey& result) = 0;
    virtual std::int32_t CreateKey(HostKey parent, const std::u16string& subKey, std::uint32_t options,
                                   std::uint32_t access, HostKey& result, std::uint32_t& disposition) = 0;
    virtual std::int32_t SetValue(HostKey key, const std::u16string& name, std::uint32_t type,
                                  const std::uint8_t* data, std::uint32_t bytes) = 0;
    virtual std::int32_t CloseKey(HostKey key) = 0;

    virtual void Pause(std::uint32_t milliseconds) = 0;
};

// The real calls (HostApi.cpp beside this header); only in the Windows build.
HostApi& RealHostApi();

}  // namespace splash::os::windows
