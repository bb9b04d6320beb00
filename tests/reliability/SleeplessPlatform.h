// The board's platform with one change: Sleep is recorded, not slept, so
// that hundreds of updates run in seconds. Every other call goes to the
// board unchanged.
#pragma once

#include <vector>

#include "platform/Platform.h"

namespace splash::reliability {

class SleeplessPlatform : public Platform {
public:
    explicit SleeplessPlatform(Platform& board) : board_(board) {}

    const std::vector<DWORD>& sleeps() const { return sleeps_; }

    BOOL KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* bytesReturned) override {
        return board_.KernelIoControl(code, in, inSize, out, outSize, bytesReturned);
    }
    BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* bytesReturned, void* overlapped) override {
        return board_.DeviceIoControl(device, code, in, inSize, out, outSize, bytesReturned, overlapped);
    }
    HANDLE FindFirstStore(STOREINFO* info) override { return board_.FindFirstStore(info); }
    BOOL FindNextStore(HANDLE search, STOREINFO* info) override { return board_.FindNextStore(search, info); }
    HANDLE OpenStore(const char16_t* deviceName) override { return board_.OpenStore(deviceName); }
    HANDLE CreateFileW(const char16_t* name, DWORD access, DWORD shareMode, void* security, DWORD creation,
                       DWORD flags, HANDLE templateFile) override {
        return board_.CreateFileW(name, access, shareMode, security, creation, flags, templateFile);
    }
    BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped) override {
        return board_.ReadFile(file, buffer, bytesToRead, bytesRead, overlapped);
    }
    DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) override { return board_.GetFileSize(file, sizeHigh); }
    BOOL CloseHandle(HANDLE handle) override { return board_.CloseHandle(handle); }
    DWORD GetLastError() override { return board_.GetLastError(); }
    LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result) override {
        return board_.RegOpenKeyExW(key, subKey, options, access, result);
    }
    LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD reserved, char16_t* keyClass, DWORD options,
                         REGSAM access, void* security, HKEY* result, DWORD* disposition) override {
        return board_.RegCreateKeyExW(key, subKey, reserved, keyClass, options, access, security, result,
                                      disposition);
    }
    LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type, const BYTE* data,
                        DWORD dataSize) override {
        return board_.RegSetValueExW(key, valueName, reserved, type, data, dataSize);
    }
    LONG RegCloseKey(HKEY key) override { return board_.RegCloseKey(key); }
    char16_t* GetCommandLineW() override { return board_.GetCommandLineW(); }
    void Sleep(DWORD milliseconds) override { sleeps_.push_back(milliseconds); }
    void WriteConsole(std::u16string_view text) override { board_.WriteConsole(text); }
    void* Allocate(std::size_t bytes) override { return board_.Allocate(bytes); }
    void Release(void* block) override { board_.Release(block); }
    TargetAddress MapTargetBuffer(const void* buffer, std::size_t bytes) override {
        return board_.MapTargetBuffer(buffer, bytes);
    }
    void UnmapTargetBuffer(TargetAddress address) override { board_.UnmapTargetBuffer(address); }

private:
    Platform& board_;
    std::vector<DWORD> sleeps_;
};

}  // namespace splash::reliability
