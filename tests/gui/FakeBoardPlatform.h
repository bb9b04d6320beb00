// A board held in memory for the window's tests: the kernel route serves a
// small fresh flash, the USB disk holds the files a test puts there, and
// every other platform call answers plainly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "flash/FlashRecords.h"
#include "platform/Platform.h"
#include "platform/TargetAddressSpace.h"

namespace splash::gui::test {

class FakeBoardPlatform final : public Platform {
public:
    // 2048 blocks of 64 sectors of 2048 bytes: 1024 blocks in the reserved region.
    FlashInfo geometry{2, 2048, 64 * 2048, 64, 2048};
    // Empty: the interactive dialog.
    std::u16string commandLine;
    // Called as each file is opened, while the update that opens it runs.
    std::function<void()> onOpenFile;

    // A file the system opens by exactly this name.
    void AddFile(const std::u16string& name, std::vector<std::uint8_t> bytes);

    const std::vector<std::u16string>& openedFiles() const { return openedFiles_; }
    const std::u16string& console() const { return console_; }
    int erases() const { return erases_; }
    // The data and the sector information of a sector as last written; empty if never.
    std::vector<std::uint8_t> SectorData(std::uint32_t sector) const;
    std::vector<std::uint8_t> SectorSpare(std::uint32_t sector) const;

    BOOL KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* bytesReturned) override;
    BOOL DeviceIoControl(HANDLE, DWORD, void*, DWORD, void*, DWORD, DWORD*, void*) override {
        return FALSE;
    }
    HANDLE FindFirstStore(STOREINFO*) override { return INVALID_HANDLE_VALUE; }
    BOOL FindNextStore(HANDLE, STOREINFO*) override { return FALSE; }
    HANDLE OpenStore(const char16_t*) override { return INVALID_HANDLE_VALUE; }
    HANDLE CreateFileW(const char16_t* name, DWORD access, DWORD shareMode, void* security,
                       DWORD creation, DWORD flags, HANDLE templateFile) override;
    BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead,
                  void* overlapped) override;
    DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) override;
    BOOL CloseHandle(HANDLE handle) override;
    DWORD GetLastError() override { return lastError_; }
    LONG RegOpenKeyExW(HKEY, const char16_t*, DWORD, REGSAM, HKEY* result) override;
    LONG RegCreateKeyExW(HKEY, const char16_t*, DWORD, char16_t*, DWORD, REGSAM, void*,
                         HKEY* result, DWORD* disposition) override;
    LONG RegSetValueExW(HKEY, const char16_t*, DWORD, DWORD, const BYTE*, DWORD) override {
        return ERROR_SUCCESS;
    }
    LONG RegCloseKey(HKEY) override { return ERROR_SUCCESS; }
    char16_t* GetCommandLineW() override;
    void Sleep(DWORD) override {}
    void WriteConsole(std::u16string_view text) override { console_ += text; }
    void* Allocate(std::size_t bytes) override;
    void Release(void* block) override;
    TargetAddress MapTargetBuffer(const void* buffer, std::size_t bytes) override {
        return space_.Map(buffer, bytes);
    }
    void UnmapTargetBuffer(TargetAddress address) override { space_.Unmap(address); }

private:
    struct OpenFile {
        const std::vector<std::uint8_t>* bytes;
        std::size_t offset;
    };
    struct Sector {
        std::vector<std::uint8_t> data;
        std::vector<std::uint8_t> spare;
    };

    BOOL ServeRequest(const FlashRequest& request);

    TargetAddressSpace space_;
    std::map<std::u16string, std::vector<std::uint8_t>> files_;
    std::map<std::uintptr_t, OpenFile> open_;
    std::uintptr_t nextHandle_ = 0x100;
    std::vector<std::u16string> openedFiles_;
    std::map<std::uint32_t, Sector> sectors_;
    int erases_ = 0;
    DWORD lastError_ = NO_ERROR;
    std::u16string console_;
    std::vector<char16_t> commandLineBuffer_;
};

}  // namespace splash::gui::test
