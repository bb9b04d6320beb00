// A platform that forwards every call to another one, so that a platform
// which changes a few calls (a test double that records sleeps instead of
// sleeping, say) overrides just those and inherits the rest.
#pragma once

#include "system/platform/Platform.h"

namespace splash {

class PlatformWrapper : public Platform {
public:
    explicit PlatformWrapper(Platform& target) : target_(target) {}

    Platform& target() { return target_; }

    BOOL KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* bytesReturned) override {
        return target_.KernelIoControl(code, in, inSize, out, outSize, bytesReturned);
    }
    BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* bytesReturned, void* overlapped) override {
        return target_.DeviceIoControl(device, code, in, inSize, out, outSize, bytesReturned, overlapped);
    }

    HANDLE FindFirstStore(STOREINFO* info) override { return target_.FindFirstStore(info); }
    BOOL FindNextStore(HANDLE search, STOREINFO* info) override { return target_.FindNextStore(search, info); }
    HANDLE OpenStore(const char16_t* deviceName) override { return target_.OpenStore(deviceName); }

    HANDLE CreateFileW(const char16_t* name, DWORD access, DWORD shareMode, void* security, DWORD creation,
                       DWORD flags, HANDLE templateFile) override {
        return target_.CreateFileW(name, access, shareMode, security, creation, flags, templateFile);
    }
    BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped) override {
        return target_.ReadFile(file, buffer, bytesToRead, bytesRead, overlapped);
    }
    DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) override { return target_.GetFileSize(file, sizeHigh); }
    BOOL CloseHandle(HANDLE handle) override { return target_.CloseHandle(handle); }
    DWORD GetLastError() override { return target_.GetLastError(); }

    LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result) override {
        return target_.RegOpenKeyExW(key, subKey, options, access, result);
    }
    LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD reserved, char16_t* keyClass, DWORD options,
                         REGSAM access, void* security, HKEY* result, DWORD* disposition) override {
        return target_.RegCreateKeyExW(key, subKey, reserved, keyClass, options, access, security, result,
                                       disposition);
    }
    LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type, const BYTE* data,
                        DWORD dataSize) override {
        return target_.RegSetValueExW(key, valueName, reserved, type, data, dataSize);
    }
    LONG RegCloseKey(HKEY key) override { return target_.RegCloseKey(key); }

    char16_t* GetCommandLineW() override { return target_.GetCommandLineW(); }
    void Sleep(DWORD milliseconds) override { target_.Sleep(milliseconds); }
    void WriteConsole(std::u16string_view text) override { target_.WriteConsole(text); }

    void* Allocate(std::size_t bytes) override { return target_.Allocate(bytes); }
    void Release(void* block) override { target_.Release(block); }

    TargetAddress MapTargetBuffer(const void* buffer, std::size_t bytes) override {
        return target_.MapTargetBuffer(buffer, bytes);
    }
    void UnmapTargetBuffer(TargetAddress address) override { target_.UnmapTargetBuffer(address); }

private:
    Platform& target_;
};

}  // namespace splash
