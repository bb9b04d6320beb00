// The platform for fuzzing the whole update run: a real board held in
// memory (tests/doubles/MemoryBoard), under a wrapper that makes of it the
// board the input describes, answering itself only what no board could: a
// geometry no flash has, any status word per block, a driver's geometry
// request that fails, a picture whose size the disk does not hold or whose
// reads come up short, an allocator with a ceiling.
//
// The board serves the rest as it serves a program: the store search and
// the devices, the USB disk and its rules, the registry, and the flash with
// its fault lists (the blocks whose status, erase or write is not served),
// its programming that only clears bits and its pages in ascending order.
// Each flash request is first read as the system meant it, held to the
// checking wrapper's rules (CheckedFlashServer), and, while it is served, the
// run is held to the layout's safety rules and stopped (FUZZ_CHECK) at the
// first one broken: nothing is erased or written outside the splash area, or
// on a block the scan was told is bad; every block is erased before it is
// written, written whole with the prepared sector information, and never twice.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "CheckedFlashServer.h"
#include "LastError.h"
#include "MemoryBoard.h"
#include "ToldGeometry.h"
#include "system/platform/PlatformWrapper.h"
#include "system/protocol/FlashRecords.h"
#include "targets/FlashServer.h"

namespace splash::fuzz {

// How one block answers.
struct FakeBlock {
    bool statusServed = true;
    std::uint32_t status = 12;  // reserved and read-only, as a written block reads
    bool eraseServed = true;
    bool writeServed = true;
};

// The store lists a search can meet.
enum class StoreList {
    UsbThenNand,
    NandOnly,
    LowerCaseName,
    None,
    LongerName,
    ShorterName,
    NotTheNandDevice,  // the store's device is one the NAND driver does not answer on
    TwoNand,
};
inline constexpr int kStoreLists = 8;

struct FakeSetting {
    bool kernelRoute = true;
    StoreList stores = StoreList::UsbThenNand;
    bool driverOpens = true;
    DWORD driverInfoError = 0;  // non-zero: the driver's geometry request fails with it
    FlashInfo info{};
    std::vector<FakeBlock> blocks;  // the first blocks; every other one answers as `rest`
    FakeBlock rest;

    // The picture is put on the disk at this path (as the run is given it)
    // when `fileOpens`, unless no disk could hold a file of that name.
    std::u16string picturePath;
    bool fileOpens = true;
    bool sizeFails = false;
    std::uint32_t fileSize = 0;
    std::uint8_t fileSeed = 0;
    bool bmpHeader = true;  // the file begins with "BM" and its own size, as a picture does
    std::uint32_t readsUntil = 0xFFFFFFFFu;  // the file delivers no byte at or past this offset
    bool shortReadFails = false;             // a read that comes up short fails outright

    std::uint32_t failAllocation = 0;  // this allocation (counted from 1) fails; 0 for none
    std::size_t largestAllocation = 64 * 1024;

    std::u16string commandLine;
};

// The board under the wrapper, made before the wrapper takes it for its target.
struct FuzzBoard {
    explicit FuzzBoard(const FakeSetting& setting);
    testing::MemoryBoard board;
};

class FakeFlashPlatform : private FuzzBoard, public PlatformWrapper {
public:
    explicit FakeFlashPlatform(FakeSetting setting);
    ~FakeFlashPlatform() override;

    // The picture's bytes: they follow from the seed, the size and whether it
    // carries a header.
    std::uint8_t FileByte(std::uint32_t offset) const { return FileByteOf(setting_, offset); }
    static std::uint8_t FileByteOf(const FakeSetting& setting, std::uint32_t offset);
    // Whether the boot loader could show the file: "BM", then a length from
    // 54 bytes up to the file's size.
    bool BootLoaderCouldShow() const;
    bool erasedAny() const { return erasedAny_; }

    std::size_t flashRequests() const { return flashRequests_; }
    // The data of each block written with data, in piece order: the header
    // block's (written last) first.
    const std::vector<std::vector<std::uint8_t>>& writtenData() const { return writtenData_; }
    // Whether the boot loader would step over the same blocks as the writer:
    // no block whose status could not be read at or below the first block
    // the writer erased, and every such block it passed carries a bad mark.
    bool UnreadBlocksMarked() const;
    std::size_t liveAllocations() const { return allocations_.size(); }
    std::size_t liveMappings() const { return board.platform().LiveTargetMappings(); }
    std::size_t openHandles() const { return board.platform().OpenHandles(); }
    std::size_t openKeys() const { return board.platform().OpenKeys(); }
    const std::u16string& console() const { return console_; }

    BOOL KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* bytesReturned) override;
    BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* bytesReturned, void* overlapped) override;
    HANDLE FindFirstStore(STOREINFO* info) override;
    BOOL FindNextStore(HANDLE search, STOREINFO* info) override;
    HANDLE CreateFileW(const char16_t* name, DWORD access, DWORD shareMode, void* security, DWORD creation,
                       DWORD flags, HANDLE templateFile) override;
    BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped) override;
    DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) override;
    BOOL CloseHandle(HANDLE handle) override;
    DWORD GetLastError() override;
    LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD reserved, char16_t* keyClass, DWORD options,
                         REGSAM access, void* security, HKEY* result, DWORD* disposition) override;
    LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type, const BYTE* data,
                        DWORD dataSize) override;
    LONG RegCloseKey(HKEY key) override;
    void Sleep(DWORD) override {}
    void WriteConsole(std::u16string_view text) override;
    void* Allocate(std::size_t bytes) override;
    void Release(void* block) override;

private:
    const FakeBlock& Block(std::uint32_t block) const;
    // A failure the input scripts, answered here: GetLastError gives `error`
    // until the next call goes to the board.
    BOOL Fail(DWORD error);
    template <class Call>
    auto Forwarded(Call call) { return lastError_.Forwarded(call); }
    // A request as the system meant it, served by the board but for what the
    // input answers itself (the geometry, the status words), and held to the
    // safety rules on its way.
    template <class Forward>
    BOOL Serve(const targets::DecodedRequest& decoded, Forward forward);

    // The safety rules, before and after the board served an erase or a write.
    void BeforeErase(std::uint32_t block);
    void AfterErase(std::uint32_t block, bool served);
    void BeforeWrite(const targets::FlashOperation& write);
    void AfterWrite(const targets::FlashOperation& write, bool served);

    // A block of the chip whose status request is not served.
    bool Unread(std::uint32_t block) const;

    FakeSetting setting_;
    // The input's geometry, by which the requests are read.
    testing::ToldGeometry geometry_;
    targets::FlashServer server_;
    board::CheckedFlashServer checked_;
    std::set<void*> allocations_;
    std::uint32_t allocationCount_ = 0;
    testing::LastError lastError_{board.platform()};
    std::u16string console_;
    std::size_t flashRequests_ = 0;

    // What the writer has done to the flash so far in this run.
    bool erasedAny_ = false;
    std::uint32_t firstErased_ = 0;
    std::uint32_t lastErased_ = 0;
    bool lastEraseServed_ = false;
    bool lastErasedWritten_ = false;
    std::optional<std::uint32_t> headerBlock_;  // the first block that erased: the header's
    // Nothing goes to the flash after the header block's one write.
    bool headerWritten_ = false;
    std::set<std::uint32_t> marked_;
    std::vector<std::vector<std::uint8_t>> writtenData_;
};

}  // namespace splash::fuzz
