// The platform the system runs on, as one open simulated board provides it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "os/HostFile.h"
#include "system/platform/Platform.h"
#include "targets/FlashServer.h"
#include "targets/TargetAddressSpace.h"
#include "targets/board/BoardConfig.h"
#include "targets/board/BoardLock.h"
#include "targets/board/RegistryHive.h"
#include "targets/board/BoardFlash.h"
#include "targets/board/UsbDisk.h"

namespace splash::board {

// Handles are 4, 8, 12, ... in the order they are opened, never handed out
// twice in one run, so a stale handle fails rather than reaching another
// object. Failures set GetLastError as the board's services would; the
// kernel's I/O control on a board without the kernel route fails with 50
// (not supported), whatever the code.
class BoardPlatform : public Platform {
public:
    // Opens the board in `dir`: takes its lock (telling `notice` when it has
    // to wait), loads board.json, opens nand.img and takes the lock on the
    // image itself (a board whose image another board shares waits for it
    // too), and reads registry.reg.
    // Throws BoardError with the reason when the board cannot be used.
    // The flash requests are served by `flash`, held and let go of with the
    // board; by the image board.json names (ImageFlash) when none is given.
    static std::unique_ptr<BoardPlatform> Open(const std::filesystem::path& dir,
                                               const NoticeCallback& notice = {},
                                               std::unique_ptr<BoardFlash> flash = nullptr);
    // The same board, not held: read as Open reads it but without its locks
    // (no wait, however busy the board is), its image closed again. Held
    // only while a hold lives; the first one waits for the board as Hold does.
    // For a program that idles from its start (the dialog), so that a busy
    // board is waited for where the program can show the wait.
    static std::unique_ptr<BoardPlatform> OpenNotHeld(const std::filesystem::path& dir,
                                                      const NoticeCallback& notice = {},
                                                      std::unique_ptr<BoardFlash> flash = nullptr);

    ~BoardPlatform() override;
    BoardPlatform(const BoardPlatform&) = delete;
    BoardPlatform& operator=(const BoardPlatform&) = delete;

    // The arguments as GetCommandLineW answers them.
    void SetCommandLine(std::u16string commandLine) { commandLine_ = std::move(commandLine); }
    // Where WriteConsole goes; stdout unless a test says otherwise.
    // What is still pending goes to the console it was written to first.
    void SetConsole(std::FILE* console) {
        FlushConsole();
        console_ = console;
    }
    // Writes out the console text still pending.
    void FlushConsole();
    // Called with each piece of console text (UTF-8) as the system writes it,
    // for a host that shows a person more of it than the console does.
    void WatchConsole(std::function<void(std::string_view)> watcher) { consoleWatcher_ = std::move(watcher); }
    // Called before every erase or write request reaches the flash.
    void CallBeforeFlashChanges(std::function<void()> hook) { server_.CallBeforeChanges(std::move(hook)); }

    // Holding the board. Open holds it (its lock and its image's) from the
    // start; a program that idles between pieces of work (the dialog) holds
    // it only while it works, so that other programs can use the board meanwhile.
    //
    // A hold for as long as the returned object lives (it must not outlive
    // the platform). When the board is not held, the hold first takes its
    // locks again, waiting as Open does, and reads the board afresh
    // (board.json, nand.img, registry.reg), since another program may have
    // changed it meanwhile. Throws BoardError when it cannot; nothing is held then.
    // A board another program holds is waited for as `waiting` says.
    struct Waiting {
        NoticeCallback onBusy;    // told once as the wait begins; the notice of Open when empty
        KeepWaiting keepWaiting;  // asked between tries; the wait goes on to its end when empty
    };
    std::shared_ptr<void> Hold(const Waiting& waiting = {});
    // Open's own hold ends with the next hold to end: from then on the board
    // is held only while a hold lives. Nothing is let go while a handle or a
    // registry key is open.
    void HoldOnlyWhileWorking() { openersHoldEnds_ = openersHoldLives_; }
    // Whether the board is held now. While it is not, the flash, the USB disk
    // and the registry refuse every request with ERROR_NOT_READY.
    bool held() const { return lock_.has_value(); }

    // Whether the host has failed a read or write of the board's flash image
    // since it was opened, or the image stopped being the board's (another
    // file put at its name, the name removed, the file cut short): the flash
    // then serves nothing more until the board is held afresh. The system
    // sees only a request that failed, so the program's exit code asks this.
    // The reason went to the notice when it happened.
    //
    // registry.reg is no part of it: a picture written shows whatever became
    // of a registry value. What the host would not save of the registry is
    // told to the notice once, in one line, when the board lets go of the
    // registry (its hold ends, or the platform goes), after one more try.
    bool HostFailed() const { return imageFailedBefore_ || flash_->Gone(); }

    const BoardConfig& config() const { return config_; }
    const std::filesystem::path& directory() const { return dir_; }
    const UsbDisk& usbDisk() const { return usbDisk_; }
    // Handles (searches, stores, devices, files) and registry keys still open.
    std::size_t OpenHandles() const { return handles_.size(); }
    std::size_t OpenKeys() const { return keys_.size(); }
    std::size_t LiveTargetMappings() const { return addresses_.LiveMappings(); }
    // The buffers mapped for requests, for a double that reads a request
    // before the board serves it.
    const targets::TargetAddressSpace& targetAddresses() const { return addresses_; }
    // The flash as it stands, for a test to read back.
    const BoardFlash& flash() const { return *flash_; }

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
    DWORD GetLastError() override { return lastError_; }

    LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD options, REGSAM access,
                       HKEY* result) override;
    LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD reserved, char16_t* keyClass,
                         DWORD options, REGSAM access, void* security, HKEY* result,
                         DWORD* disposition) override;
    LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type,
                        const BYTE* data, DWORD dataSize) override;
    LONG RegCloseKey(HKEY key) override;

    char16_t* GetCommandLineW() override { return commandLine_.data(); }
    void Sleep(DWORD milliseconds) override;
    void WriteConsole(std::u16string_view text) override;

    void* Allocate(std::size_t bytes) override;
    void Release(void* block) override;

    TargetAddress MapTargetBuffer(const void* buffer, std::size_t bytes) override;
    void UnmapTargetBuffer(TargetAddress address) override;

private:
    struct StoreSearch {
        std::size_t next;  // index into the config's stores of the next store to report
    };
    struct StoreHandle {
        std::string device;
    };
    struct DeviceHandle {
        std::string device;
    };
    struct FileHandle {
        os::HostFile file;
    };
    using HandleObject = std::variant<StoreSearch, StoreHandle, DeviceHandle, FileHandle>;

    struct OpenKey {
        std::string path;  // below HKEY_CURRENT_USER
        bool changed = false;
    };

    // What a board holds while it is held, read under its lock (or, for
    // OpenNotHeld, without it: no lock then). The flash is held (or only
    // checked) as part of the reading, and let go of again when a later part fails.
    struct Contents {
        std::optional<BoardLock> lock;
        BoardConfig config;
        RegistryHive registry;
    };
    static Contents ReadBoard(const std::filesystem::path& dir, const NoticeCallback& notice,
                              const Waiting* lockedAs, BoardFlash& flash);
    // The flash given to Open, or the board's image when none was.
    static std::unique_ptr<BoardFlash> FlashOrImage(std::unique_ptr<BoardFlash> flash,
                                                    const std::filesystem::path& dir, const NoticeCallback& notice);

    BoardPlatform(std::filesystem::path dir, Contents contents, NoticeCallback notice,
                  std::unique_ptr<BoardFlash> flash);
    void EndHold();

    HANDLE AddHandle(HandleObject object);
    HandleObject* FindHandle(HANDLE handle);
    BOOL Fail(DWORD error);
    bool FillStoreInfo(std::size_t index, STOREINFO* info);
    // The store device or NAND device that `name` names, spelt as the config has it.
    const std::string* FindDevice(const char16_t* name) const;
    // The key path that `subKey` names below `key`; false for an unknown key or a malformed path.
    bool SubKeyPath(HKEY key, const char16_t* subKey, std::string& path) const;
    // What opening or creating `subKey` below `key` into `result` needs first: ERROR_SUCCESS
    // with the key's path, or the error to answer.
    LONG KeyToOpen(HKEY key, const char16_t* subKey, const HKEY* result, std::string& path) const;
    HKEY AddKey(std::string path, bool changed);
    // registry.reg written out; a failure is kept, with what it left unsaved.
    bool SaveRegistry();
    // A registry change not yet in registry.reg: a value (`name` in `key`)
    // or, with no name, a key made.
    void Unsaved(const std::string& key, const std::optional<std::string>& name);
    // The board lets go of the registry: what is still unsaved is saved, or
    // told (once in a run) as not saved.
    void FinishRegistry();

    std::filesystem::path dir_;
    NoticeCallback notice_;
    std::optional<BoardLock> lock_;  // none while the board is not held
    BoardConfig config_;
    std::unique_ptr<BoardFlash> flash_;  // never null
    targets::TargetAddressSpace addresses_;
    targets::FlashServer server_;
    UsbDisk usbDisk_;
    RegistryHive registry_;

    std::map<std::uintptr_t, HandleObject> handles_;
    std::uintptr_t nextHandle_ = 4;
    std::map<std::uintptr_t, OpenKey> keys_;
    std::uintptr_t nextKey_ = 0x100;
    DWORD lastError_ = NO_ERROR;
    std::u16string commandLine_;
    std::FILE* console_ = stdout;
    std::size_t holds_ = 1;  // Open's own, and one for each Hold alive
    bool imageFailedBefore_ = false;  // an image of an earlier hold failed
    // The registry's changes since registry.reg was last saved, in the words
    // of the line that tells them unsaved, and why the last save failed.
    std::vector<std::string> unsavedValues_;
    std::vector<std::string> unsavedKeys_;
    std::string registryFailure_;
    bool registryFailureTold_ = false;
    bool openersHoldEnds_ = false;
    bool openersHoldLives_ = true;  // none for a board opened not held
    // Console text not yet written, and when the console was last written.
    std::string consolePending_;
    std::chrono::steady_clock::time_point consoleFlushed_{};
    std::function<void(std::string_view)> consoleWatcher_;
};

}  // namespace splash::board
