// The platform on desktop Windows: the calls that Windows has go to the real
// API, the rest to the simulated board.
//
// Real: the USB disk's files (found by the disk's own path rules first,
// targets/board/UsbDisk.h, so that the system sees the same answers and error codes as
// on the board; then opened by those names and read with the real calls), the registry (HKEY_CURRENT_USER
// of the Windows account), Sleep. Simulated, as desktop Windows has none of
// them: the store search, the kernel's I/O control, the NAND driver, the flash
// image, the console (whose UTF-8 bytes the board writes to stdout) and the
// devices' names.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "os/windows/HostApi.h"
#include "system/platform/PlatformWrapper.h"
#include "targets/board/BoardPlatform.h"

namespace splash::win32 {

class Win32Platform : public PlatformWrapper {
public:
    Win32Platform(board::BoardPlatform& board, os::windows::HostApi& api);
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    board::BoardPlatform& board() { return board_; }
    // Files and registry keys of the real system still open.
    std::size_t OpenFiles() const { return files_.size(); }
    std::size_t OpenKeys() const { return keys_.size(); }
    // Everything written to the console so far, as UTF-8.
    const std::string& ConsoleText() const { return console_; }

    HANDLE CreateFileW(const char16_t* name, DWORD access, DWORD shareMode, void* security, DWORD creation,
                       DWORD flags, HANDLE templateFile) override;
    BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped) override;
    DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) override;
    BOOL CloseHandle(HANDLE handle) override;
    DWORD GetLastError() override;

    LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result) override;
    LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD reserved, char16_t* keyClass, DWORD options,
                         REGSAM access, void* security, HKEY* result, DWORD* disposition) override;
    LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type, const BYTE* data,
                        DWORD dataSize) override;
    LONG RegCloseKey(HKEY key) override;

    void Sleep(DWORD milliseconds) override;
    void WriteConsole(std::u16string_view text) override;

    // Every other call that can fail goes to the board, whose GetLastError then answers.
    BOOL KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* bytesReturned) override;
    BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* bytesReturned, void* overlapped) override;
    HANDLE FindFirstStore(STOREINFO* info) override;
    BOOL FindNextStore(HANDLE search, STOREINFO* info) override;
    HANDLE OpenStore(const char16_t* deviceName) override;

private:
    struct OpenFile {
        os::windows::HostHandle real;
        std::shared_ptr<void> hold;  // the board stays held while a file of its disk is open
    };

    // The system's value for a real key; HKEY_CURRENT_USER is the real one's, others come from the table.
    bool RealKey(HKEY key, os::windows::HostKey& real) const;
    HKEY AddKey(os::windows::HostKey real);
    OpenFile* FindFile(HANDLE handle);
    BOOL Fail(DWORD error);
    // The next calls' errors are the board's.
    Platform& Board();

    board::BoardPlatform& board_;
    os::windows::HostApi& api_;
    std::map<std::uintptr_t, OpenFile> files_;
    // The system's handle values for real files: 4n + 2, which the board's (4, 8, 12, ...) never are.
    std::uintptr_t nextFile_ = 2;
    std::map<std::uintptr_t, os::windows::HostKey> keys_;
    // The system's key values are 32-bit words as on the board; the real keys are pointers.
    std::uintptr_t nextKey_ = 0x102;
    DWORD lastError_ = NO_ERROR;
    bool lastErrorIsOurs_ = false;
    std::string console_;
};

}  // namespace splash::win32
