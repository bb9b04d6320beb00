// The one way in which the system reaches the platform it runs on.
//
// The calls keep the platform's names, argument orders and result conventions,
// so that the system's code reads as it would on the board and a forwarding
// layer is all the board itself would need.
#pragma once

#include <cstddef>
#include <string_view>

#include "system/platform/PlatformTypes.h"
#include "system/platform/StoreInfo.h"
#include "system/platform/TargetAddress.h"

namespace splash {

class Platform {
public:
    virtual ~Platform() = default;

    // Kernel and device I/O control. Non-zero when the request was served.
    virtual BOOL KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                 DWORD* bytesReturned) = 0;
    virtual BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out,
                                 DWORD outSize, DWORD* bytesReturned, void* overlapped) = 0;

    // The storage manager's store search.
    virtual HANDLE FindFirstStore(STOREINFO* info) = 0;
    virtual BOOL FindNextStore(HANDLE search, STOREINFO* info) = 0;
    virtual HANDLE OpenStore(const char16_t* deviceName) = 0;

    // Files and devices.
    virtual HANDLE CreateFileW(const char16_t* name, DWORD access, DWORD shareMode,
                               void* security, DWORD creation, DWORD flags,
                               HANDLE templateFile) = 0;
    virtual BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead,
                          void* overlapped) = 0;
    virtual DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) = 0;
    virtual BOOL CloseHandle(HANDLE handle) = 0;
    virtual DWORD GetLastError() = 0;

    // The registry.
    virtual LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD options, REGSAM access,
                               HKEY* result) = 0;
    virtual LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD reserved,
                                 char16_t* keyClass, DWORD options, REGSAM access,
                                 void* security, HKEY* result, DWORD* disposition) = 0;
    virtual LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type,
                                const BYTE* data, DWORD dataSize) = 0;
    virtual LONG RegCloseKey(HKEY key) = 0;

    // The process.
    // Only the arguments, without the program's own name; empty when there are none.
    virtual char16_t* GetCommandLineW() = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
    // The text goes to standard output exactly as given.
    virtual void WriteConsole(std::u16string_view text) = 0;

    // The allocator. A failed allocation answers null; zero bytes is a valid
    // request that answers a block of its own.
    virtual void* Allocate(std::size_t bytes) = 0;
    virtual void Release(void* block) = 0;

    // Request records carry 32-bit addresses. A buffer is mapped for the
    // duration of one request; TargetMapping does both halves.
    virtual TargetAddress MapTargetBuffer(const void* buffer, std::size_t bytes) = 0;
    virtual void UnmapTargetBuffer(TargetAddress address) = 0;
};

}  // namespace splash
