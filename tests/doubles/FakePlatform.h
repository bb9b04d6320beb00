// A scripted platform for the system's tests: a PlatformWrapper over a real
// board held in memory (MemoryBoard), which serves what a board serves (the
// flash by both routes with its bits-only programming and its page order;
// the store search and the devices; the USB disk and its rules; the
// registry), under a script of what the board cannot be made to do (a
// status word its spare bytes cannot say, a geometry no board has, a kernel
// route for some requests only, a request, an open, a read or a size that
// fails, an allocation that fails) and of the board itself (its geometry,
// stores and files), which the wrapper lays down before a call needs it.
//
// It records every call the system makes, in order and with its arguments,
// as one line of text each, so that a test can compare whole sequences; the
// handles and keys it hands out are its own, predictable values, each
// standing for the board's. Anything the system does that the real platform
// would not accept (an unknown handle, an address that names no live buffer,
// a status word not cleared before a request) is noted in `faults`. The
// flash requests are read by the board's own decoder and held to its
// checking wrapper's rules (CheckedFlashServer.h) before the board serves them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CheckedFlashServer.h"
#include "LastError.h"
#include "MemoryBoard.h"
#include "ToldGeometry.h"
#include "system/platform/PlatformWrapper.h"
#include "system/protocol/FlashRecords.h"
#include "targets/FlashServer.h"

namespace splash::testing {

// UTF-16 to UTF-8, for messages that read well in a test's output.
std::string Utf8(std::u16string_view text);
std::u16string Utf16(std::string_view text);

class FakePlatform;

// The board's flash behind both routes, as a test scripts and reads it: its
// geometry, status words and fault lists, the requests it served, and what
// it holds (read from the board's image). Erased flash reads 0xFF and
// programming clears bits only, as the board's flash does.
class FakeFlash {
public:
    static constexpr std::size_t kInfoBytes = sizeof(SectorInfo);
    using InfoBytes = std::array<std::uint8_t, kInfoBytes>;

    // What a served geometry request delivers: 2048 blocks of 64 sectors of
    // 2048 bytes. A board of that geometry serves the requests; a geometry no
    // board has (a block's size that is not its sectors', no sectors) is
    // delivered all the same, the board keeping the geometry it had.
    FlashInfo geometry{2, 2048, 0x20000, 64, 2048};

    // The status word of each block, whatever its spare bytes say: the
    // listed blocks' words, `defaultStatus` for every other one.
    std::map<std::uint32_t, std::uint32_t> status;
    std::uint32_t defaultStatus = 0;

    // Blocks whose requests are not served, as a chip refuses them (the
    // status request failing with ERROR_READ_FAULT, the erase with
    // ERROR_GEN_FAILURE, a write that touches one with ERROR_WRITE_FAULT,
    // nothing changed). Answered by the wrapper, so that a test may change
    // them while the system has the flash open.
    std::set<std::uint32_t> statusFail;
    std::set<std::uint32_t> eraseFail;
    std::set<std::uint32_t> writeFail;

    // One served write request, as the flash received it.
    struct Write {
        std::uint32_t startSector;
        std::uint32_t sectorCount;
        bool withData;
        std::vector<std::uint8_t> info;  // sectorCount x 8 bytes
    };
    std::vector<Write> writes;
    std::vector<std::uint32_t> erased;  // blocks, in the order they were erased

    // The flash's contents as they stand.
    std::vector<std::uint8_t> SectorData(std::uint32_t sector) const;
    InfoBytes SectorInfoBytes(std::uint32_t sector) const;
    std::vector<std::uint8_t> BlockData(std::uint32_t block) const;
    // Sectors that served requests programmed, data or information, since
    // their block's last erase, in ascending order.
    std::vector<std::uint32_t> ProgrammedSectors() const;
    // Blocks in which any sector was programmed, in ascending order.
    std::vector<std::uint32_t> ProgrammedBlocks() const;

    // Programs sectors as a served write would (recorded in `writes`), for a
    // test to put contents in place: `data` or `info` may be null. The board
    // serves it as it serves any write (pages in ascending order since the
    // block's erase). False when not served.
    bool Program(std::uint32_t startSector, std::uint32_t sectorCount, const std::uint8_t* data,
                 const std::uint8_t* info);

    std::uint32_t SectorsPerBlock() const { return geometry.NbSectorPerBlock; }

private:
    friend class FakePlatform;
    explicit FakeFlash(FakePlatform& platform) : platform_(platform) {}
    FakeFlash(const FakeFlash&) = delete;
    FakeFlash& operator=(const FakeFlash&) = delete;

    // A served request's mark on what is programmed.
    void Erased(std::uint32_t block);
    void Programmed(const targets::FlashOperation& write);

    FakePlatform& platform_;
    std::set<std::uint32_t> programmed_;
};

// A file the system can open by its path: one of the board's USB disk,
// which the wrapper puts there (below \usbdisk\) before the system opens a
// file. The disk, mounted read-only, refuses any open for writing.
struct FakeFile {
    std::vector<std::uint8_t> bytes;

    // GetFileSize answers this size instead of the size of `bytes`.
    std::optional<std::uint64_t> reportedSize;
    // GetFileSize fails: INVALID_FILE_SIZE, and GetLastError answers this.
    std::optional<DWORD> sizeError;

    // Reads by their number, counting from 1: a read listed here fails, or
    // delivers the given count of bytes (from the file's position) instead of
    // what it asked for.
    struct ScriptedRead {
        bool fails = false;
        DWORD delivers = 0;
    };
    std::map<int, ScriptedRead> reads;
};

// One store of the storage manager.
struct FakeStore {
    std::u16string name;
    std::u16string device;
};

// The board under the wrapper, made before the wrapper takes it for its target.
struct ScriptedBoard {
    ScriptedBoard();
    MemoryBoard board;
};

class FakePlatform final : private ScriptedBoard, public PlatformWrapper {
public:
    FakePlatform();
    ~FakePlatform() override;
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    // ---- The script ----------------------------------------------------------

    FakeFlash flash{*this};

    // Opcodes that IOCTL_HAL_NAND_REQUEST serves; a request with any other
    // fails with 50 (not supported), as on a board without the kernel route.
    std::set<std::uint32_t> kernelOpcodes;
    void DisableKernelRoute() { kernelOpcodes.clear(); }

    // The board's store table, in the order the search returns it. An empty
    // table makes FindFirstStore fail, as does `findFirstStoreFails` (with 18).
    std::vector<FakeStore> stores{{u"USBDISK", u"DSK2:"}, {u"NANDFS", u"DSK1:"}};
    bool findFirstStoreFails = false;
    // Device names whose OpenStore fails.
    std::set<std::u16string> openStoreFails;
    // Names whose CreateFileW fails, with the error GetLastError then answers.
    std::map<std::u16string, DWORD> createFileFails;
    // The board's NAND device, the one that answers the NAND driver's I/O
    // controls; any other device fails them with ERROR_INVALID_PARAMETER.
    std::u16string nandDevice = u"DSK1:";
    // Driver requests to the NAND device by I/O control code that fail, with their error code.
    std::map<DWORD, DWORD> driverFailures;

    // Files by their exact path.
    std::map<std::u16string, FakeFile> files;
    FakeFile& PutFile(const std::u16string& path, std::vector<std::uint8_t> bytes);
    // Called at each CreateFileW, once the call is recorded and before it is
    // answered, so that a test can act while the run that opens a file is in
    // progress (a window's input arriving mid-update, say).
    std::function<void()> onCreateFile;

    // Registry keys under HKEY_CURRENT_USER that exist (the board's registry
    // holds them), and keys whose open or create is refused.
    std::set<std::u16string> registryKeys;
    std::set<std::u16string> registryOpenFails;
    std::set<std::u16string> registryCreateFails;
    struct RegistryValue {
        DWORD type;
        std::vector<std::uint8_t> data;
    };
    // Values by key path and value name, as the system set them.
    std::map<std::pair<std::u16string, std::u16string>, RegistryValue> registryValues;

    // The allocation with this number (counting from 1 over the platform's
    // life) answers null; 0 for none.
    int failAllocation = 0;

    void SetCommandLine(std::u16string_view text);
    // The command line buffer as it stands now (the system may have changed it).
    std::u16string CommandLine() const;

    // ---- What happened -------------------------------------------------------

    struct Call {
        std::string name;  // e.g. "KernelIoControl"
        std::string text;  // the whole call, e.g. "KernelIoControl(0x1013e80, req{...}, ...) -> 1"
    };
    std::vector<Call> calls;
    // Misuse of the platform by the system; empty when the system behaved.
    std::vector<std::string> faults;

    std::u16string console;
    std::vector<DWORD> sleeps;
    // The name given to each CreateFileW, in order, whether the open succeeded or not.
    std::vector<std::u16string> createFileNames;

    // The texts of all calls, or of the calls with one of the given names.
    std::vector<std::string> Calls() const;
    std::vector<std::string> CallsNamed(std::initializer_list<std::string_view> names) const;
    // The flash requests alone: KernelIoControl and DeviceIoControl.
    std::vector<std::string> Requests() const;
    // The store search, device opening and handle traffic with the requests.
    std::vector<std::string> FlashTraffic() const;
    void ClearCalls() { calls.clear(); }

    int AllocationCount() const { return allocations_; }
    std::size_t LiveAllocations() const { return live_.size(); }
    // The sizes of live allocations, by their allocation number.
    std::map<int, std::size_t> LiveAllocationSizes() const;
    // Handles and registry keys open now, described ("file \usbdisk\a.bmp 0x4000").
    std::vector<std::string> OpenHandles() const;
    std::vector<std::string> OpenKeys() const;
    std::size_t LiveMappings() const { return board.platform().LiveTargetMappings(); }

    // The handle values the platform hands out are predictable: by kind, the
    // first one of a kind and then one up per further handle of that kind.
    static constexpr std::uintptr_t kFirstSearchHandle = 0x1000;
    static constexpr std::uintptr_t kFirstStoreHandle = 0x2000;
    static constexpr std::uintptr_t kFirstDeviceHandle = 0x3000;
    static constexpr std::uintptr_t kFirstFileHandle = 0x4000;
    static constexpr std::uintptr_t kFirstRegistryKey = 0x9000;

    // ---- Platform ------------------------------------------------------------

    BOOL KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* bytesReturned) override;
    BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out,
                         DWORD outSize, DWORD* bytesReturned, void* overlapped) override;
    HANDLE FindFirstStore(STOREINFO* info) override;
    BOOL FindNextStore(HANDLE search, STOREINFO* info) override;
    HANDLE OpenStore(const char16_t* deviceName) override;
    HANDLE CreateFileW(const char16_t* name, DWORD access, DWORD shareMode, void* security,
                       DWORD creation, DWORD flags, HANDLE templateFile) override;
    BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead,
                  void* overlapped) override;
    DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) override;
    BOOL CloseHandle(HANDLE handle) override;
    DWORD GetLastError() override;
    LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD options, REGSAM access,
                       HKEY* result) override;
    LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD reserved, char16_t* keyClass,
                         DWORD options, REGSAM access, void* security, HKEY* result,
                         DWORD* disposition) override;
    LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type,
                        const BYTE* data, DWORD dataSize) override;
    LONG RegCloseKey(HKEY key) override;
    char16_t* GetCommandLineW() override;
    void Sleep(DWORD milliseconds) override;
    void WriteConsole(std::u16string_view text) override;
    void* Allocate(std::size_t bytes) override;
    void Release(void* block) override;
    TargetAddress MapTargetBuffer(const void* buffer, std::size_t bytes) override;
    void UnmapTargetBuffer(TargetAddress address) override;

private:
    friend class FakeFlash;

    enum class HandleKind { Search, Store, Device, File };
    struct OpenHandle {
        HandleKind kind;
        std::u16string name;
        HANDLE boards;         // the board's handle it stands for
        int readsDone = 0;     // file: reads so far
    };
    struct OpenKey {
        std::u16string path;
        HKEY boards;
    };
    // What of the script the board is made of, as it was last laid down.
    struct BoardScript {
        FlashInfo geometry{};
        std::vector<FakeStore> stores;
        std::u16string nandDevice;
        bool operator==(const BoardScript& other) const;
    };

    void Record(std::string name, std::string text);
    void Fault(std::string what);
    HANDLE NewHandle(HandleKind kind, std::u16string name, HANDLE boards);
    OpenHandle* Find(HANDLE handle, HandleKind kind);
    HKEY NewKey(std::u16string path, HKEY boards);

    // The board made as the script says before a call needs it: its config,
    // the files below \usbdisk\, the registry's keys.
    void LayDownBoard();
    void LayDownFiles();
    void LayDownKeys();
    // A failure the script answers, GetLastError telling `error` until the
    // next call that goes to the board.
    void Fail(DWORD error) { lastError_.Fail(error); }
    template <class Call>
    auto Forwarded(Call call) { return lastError_.Forwarded(call); }
    // A flash request read as the system meant it, served by the board but
    // for what the script answers itself, and recorded in `flash`.
    template <class Forward>
    BOOL ServeFlash(const targets::DecodedRequest& decoded, Forward forward);
    // The error a chip that refuses the request answers, if the script has it refuse.
    std::optional<DWORD> ScriptedRefusal(const targets::FlashOperation& operation) const;

    // The script's geometry, by which its requests are read.
    ToldGeometry toldGeometry_{flash.geometry};
    // Both routes' requests, read as the board reads them and checked more
    // strictly, before the board serves them.
    targets::FlashServer server_{toldGeometry_, board.platform().targetAddresses()};
    board::CheckedFlashServer checked_{server_, [this](std::string what) { Fault(std::move(what)); }};
    BoardScript laidDown_;
    std::set<std::u16string> keysLaidDown_;

    std::map<HANDLE, OpenHandle> handles_;
    std::map<HandleKind, std::uintptr_t> nextHandle_;
    std::map<HKEY, OpenKey> keys_;
    std::uintptr_t nextKey_ = kFirstRegistryKey;
    LastError lastError_{board.platform()};
    int allocations_ = 0;
    std::map<void*, std::pair<int, std::size_t>> live_;  // block -> number, size
};

}  // namespace splash::testing
