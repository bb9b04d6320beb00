#include "targets/board/BoardPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "os/ConsoleText.h"
#include "os/TextEncoding.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/CaseFold.h"
#include "targets/board/ImageFlash.h"

namespace splash::board {

namespace {

// The kernel's answer to an I/O control it does not serve.
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
// The answer while the board is not held: the device is not ready.
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD REG_SZ = 1;

// Device names are not case-sensitive on the board: "dsk1:" opens DSK1:.
bool SameDevice(std::string_view a, std::string_view b) { return SameIgnoringCase(a, b); }

std::u16string_view Terminated(const char16_t* text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// The message of an error in a board's file, naming the file by its full path.
BoardError InBoard(const std::filesystem::path& dir, const BoardError& error) {
    const std::string text = error.what();
    const std::string name = kConfigFileName;
    if (text.rfind(name + ":", 0) != 0) return error;
    return BoardError(os::PathText(dir / kConfigFileName) + text.substr(name.size()));
}

}  // namespace

BoardPlatform::Contents BoardPlatform::ReadBoard(const std::filesystem::path& dir, const NoticeCallback& notice,
                                                 const Waiting* lockedAs, BoardFlash& flash) {
    if (!IsBoard(dir)) {
        throw NotABoard(dir);
    }
    CheckOwnFiles(dir);
    const NoticeCallback& onBusy = lockedAs != nullptr && lockedAs->onBusy ? lockedAs->onBusy : notice;
    const KeepWaiting keepWaiting = lockedAs != nullptr ? lockedAs->keepWaiting : KeepWaiting();
    std::optional<BoardLock> lock;
    if (lockedAs != nullptr) lock.emplace(dir, onBusy, std::nullopt, keepWaiting);
    BoardConfig config;
    try {
        config = LoadBoardConfig(dir / kConfigFileName);
    } catch (const BoardError& error) {
        throw InBoard(dir, error);
    }
    if (lockedAs != nullptr) {
        flash.Hold(config, onBusy, keepWaiting);
    } else {
        flash.Check(config);
    }
    try {
        RegistryHive registry = RegistryHive::Load(dir / kRegistryFileName);
        return Contents{std::move(lock), std::move(config), std::move(registry)};
    } catch (...) {
        // Nothing is held when the board cannot be.
        flash.Release();
        throw;
    }
}

std::unique_ptr<BoardFlash> BoardPlatform::FlashOrImage(std::unique_ptr<BoardFlash> flash,
                                                        const std::filesystem::path& dir,
                                                        const NoticeCallback& notice) {
    return flash != nullptr ? std::move(flash) : std::make_unique<ImageFlash>(dir, notice);
}

std::unique_ptr<BoardPlatform> BoardPlatform::Open(const std::filesystem::path& dir, const NoticeCallback& notice,
                                                   std::unique_ptr<BoardFlash> flash) {
    const Waiting asOpened;
    flash = FlashOrImage(std::move(flash), dir, notice);
    Contents contents = ReadBoard(dir, notice, &asOpened, *flash);
    return std::unique_ptr<BoardPlatform>(new BoardPlatform(dir, std::move(contents), notice, std::move(flash)));
}

std::unique_ptr<BoardPlatform> BoardPlatform::OpenNotHeld(const std::filesystem::path& dir,
                                                          const NoticeCallback& notice,
                                                          std::unique_ptr<BoardFlash> flash) {
    flash = FlashOrImage(std::move(flash), dir, notice);
    Contents contents = ReadBoard(dir, notice, nullptr, *flash);
    std::unique_ptr<BoardPlatform> board(new BoardPlatform(dir, std::move(contents), notice, std::move(flash)));
    board->holds_ = 0;
    board->openersHoldLives_ = false;
    return board;
}

BoardPlatform::BoardPlatform(std::filesystem::path dir, Contents contents, NoticeCallback notice,
                             std::unique_ptr<BoardFlash> flash)
    : dir_(std::move(dir)),
      notice_(std::move(notice)),
      lock_(std::move(contents.lock)),
      config_(std::move(contents.config)),
      flash_(std::move(flash)),
      server_(*flash_, addresses_),
      usbDisk_(UsbDiskDirectory(dir_, config_)),
      registry_(std::move(contents.registry)) {}

std::shared_ptr<void> BoardPlatform::Hold(const Waiting& waiting) {
    if (!held()) {
        // The flash let go of may have failed; the exit code still has to tell.
        imageFailedBefore_ = HostFailed();
        // The flash is held afresh by the back end itself, which stays the
        // server's; the callers' references stay with these objects too: only what they hold changes.
        Contents contents = ReadBoard(dir_, notice_, &waiting, *flash_);
        config_ = std::move(contents.config);
        usbDisk_ = UsbDisk(UsbDiskDirectory(dir_, config_));
        registry_ = std::move(contents.registry);
        lock_ = std::move(contents.lock);
    }
    ++holds_;
    return std::shared_ptr<void>(this, [](void* platform) { static_cast<BoardPlatform*>(platform)->EndHold(); });
}

void BoardPlatform::EndHold() {
    --holds_;
    if (openersHoldEnds_ && holds_ > 0) {
        openersHoldEnds_ = false;
        openersHoldLives_ = false;
        --holds_;
    }
    // Work left half done (a handle, a key still open) keeps the board.
    if (holds_ == 0 && handles_.empty() && keys_.empty()) {
        // The next hold reads registry.reg afresh.
        FinishRegistry();
        // The next hold takes the flash afresh; until then it is not kept
        // (for the board's image: not kept open, so that it can be replaced).
        flash_->Release();
        lock_.reset();
    }
}

BoardPlatform::~BoardPlatform() {
    FlushConsole();
    // A key left open still keeps what was written to it, as on the board.
    FinishRegistry();
}

BOOL BoardPlatform::Fail(DWORD error) {
    lastError_ = error;
    return FALSE;
}

HANDLE BoardPlatform::AddHandle(HandleObject object) {
    const std::uintptr_t value = nextHandle_;
    nextHandle_ += 4;
    handles_.emplace(value, std::move(object));
    return HANDLE{value};
}

BoardPlatform::HandleObject* BoardPlatform::FindHandle(HANDLE handle) {
    const auto found = handles_.find(static_cast<std::uintptr_t>(handle));
    return found == handles_.end() ? nullptr : &found->second;
}

// ---- flash ----

BOOL BoardPlatform::KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                    DWORD* bytesReturned) {
    if (bytesReturned != nullptr) *bytesReturned = 0;
    if (!held()) return Fail(ERROR_NOT_READY);
    if (!config_.kernel_route) return Fail(ERROR_NOT_SUPPORTED);
    // A flash that is no longer the board's serves nothing: the chip is gone.
    flash_->StillTheBoards();
    const targets::FlashReply reply = server_.Kernel(code, in, inSize, out, outSize);
    if (bytesReturned != nullptr) *bytesReturned = reply.bytesReturned;
    return reply.served ? TRUE : Fail(reply.error);
}

BOOL BoardPlatform::DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out,
                                    DWORD outSize, DWORD* bytesReturned, void*) {
    if (bytesReturned != nullptr) *bytesReturned = 0;
    if (!held()) return Fail(ERROR_NOT_READY);
    const HandleObject* object = FindHandle(device);
    const std::string* name = nullptr;
    if (object != nullptr) {
        if (const auto* opened = std::get_if<DeviceHandle>(object)) name = &opened->device;
        if (const auto* store = std::get_if<StoreHandle>(object)) name = &store->device;
    }
    if (name == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (!SameDevice(*name, config_.nand_device)) return Fail(ERROR_INVALID_PARAMETER);
    flash_->StillTheBoards();
    const targets::FlashReply reply = server_.Driver(code, in, inSize, out, outSize);
    if (bytesReturned != nullptr) *bytesReturned = reply.bytesReturned;
    return reply.served ? TRUE : Fail(reply.error);
}

// ---- stores ----

bool BoardPlatform::FillStoreInfo(std::size_t index, STOREINFO* info) {
    if (info == nullptr || info->cbSize != sizeof(STOREINFO)) {
        lastError_ = ERROR_INVALID_PARAMETER;
        return false;
    }
    const StoreConfig& store = config_.stores[index];
    // The loader keeps both names short enough to leave room for the terminator.
    const std::u16string device = os::Utf8ToUtf16(store.device);
    const std::u16string name = os::Utf8ToUtf16(store.name);
    std::memset(info->szDeviceName, 0, sizeof info->szDeviceName);
    std::memset(info->szStoreName, 0, sizeof info->szStoreName);
    std::memcpy(info->szDeviceName, device.data(), device.size() * sizeof(char16_t));
    std::memcpy(info->szStoreName, name.data(), name.size() * sizeof(char16_t));
    return true;
}

HANDLE BoardPlatform::FindFirstStore(STOREINFO* info) {
    if (!held()) {
        lastError_ = ERROR_NOT_READY;
        return INVALID_HANDLE_VALUE;
    }
    if (info == nullptr || info->cbSize != sizeof(STOREINFO)) {
        lastError_ = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    if (config_.stores.empty()) {
        lastError_ = ERROR_NO_MORE_ITEMS;
        return INVALID_HANDLE_VALUE;
    }
    FillStoreInfo(0, info);
    return AddHandle(StoreSearch{1});
}

BOOL BoardPlatform::FindNextStore(HANDLE search, STOREINFO* info) {
    HandleObject* object = FindHandle(search);
    auto* state = object == nullptr ? nullptr : std::get_if<StoreSearch>(object);
    if (state == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (state->next >= config_.stores.size()) return Fail(ERROR_NO_MORE_ITEMS);
    if (!FillStoreInfo(state->next, info)) return FALSE;
    ++state->next;
    return TRUE;
}

const std::string* BoardPlatform::FindDevice(const char16_t* name) const {
    if (name == nullptr) return nullptr;
    const std::string wanted = os::Utf16ToUtf8(Terminated(name));
    for (const StoreConfig& store : config_.stores) {
        if (SameDevice(store.device, wanted)) return &store.device;
    }
    if (SameDevice(config_.nand_device, wanted)) return &config_.nand_device;
    return nullptr;
}

HANDLE BoardPlatform::OpenStore(const char16_t* deviceName) {
    if (!held()) {
        lastError_ = ERROR_NOT_READY;
        return INVALID_HANDLE_VALUE;
    }
    const std::string wanted = os::Utf16ToUtf8(Terminated(deviceName));
    for (const StoreConfig& store : config_.stores) {
        if (deviceName != nullptr && SameDevice(store.device, wanted)) {
            return AddHandle(StoreHandle{store.device});
        }
    }
    lastError_ = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
}

// ---- files ----

HANDLE BoardPlatform::CreateFileW(const char16_t* name, DWORD access, DWORD, void*, DWORD creation,
                                  DWORD, HANDLE) {
    if (name == nullptr) {
        lastError_ = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    if (!held()) {
        lastError_ = ERROR_NOT_READY;
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string_view path = Terminated(name);
    if (UsbDisk::Names(path)) {
        // The disk is mounted read-only: nothing on it is written or made.
        if ((access & GENERIC_WRITE) != 0 || creation != OPEN_EXISTING) {
            lastError_ = ERROR_ACCESS_DENIED;
            return INVALID_HANDLE_VALUE;
        }
        UsbDiskFile file = usbDisk_.Open(path);
        if (!file.opened()) {
            lastError_ = file.error;
            return INVALID_HANDLE_VALUE;
        }
        return AddHandle(FileHandle{std::move(file.file)});
    }
    if (const std::string* device = FindDevice(name)) {
        if (creation != OPEN_EXISTING) {
            lastError_ = ERROR_INVALID_PARAMETER;
            return INVALID_HANDLE_VALUE;
        }
        return AddHandle(DeviceHandle{*device});
    }
    // No other file system is mounted: a name at the root is a missing file,
    // anything deeper a missing folder.
    const std::size_t separator = path.find(u'\\', 1);
    lastError_ = separator == std::u16string_view::npos ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
}

BOOL BoardPlatform::ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void*) {
    if (bytesRead != nullptr) *bytesRead = 0;
    HandleObject* object = FindHandle(file);
    auto* opened = object == nullptr ? nullptr : std::get_if<FileHandle>(object);
    if (opened == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (buffer == nullptr && bytesToRead != 0) return Fail(ERROR_INVALID_PARAMETER);
    auto* into = static_cast<std::uint8_t*>(buffer);
    DWORD done = 0;
    while (done < bytesToRead) {
        std::error_code error;
        const std::size_t got = opened->file.Read(std::span(into + done, bytesToRead - done), error);
        if (error) {
            if (bytesRead != nullptr) *bytesRead = done;
            return Fail(ERROR_READ_FAULT);
        }
        if (got == 0) break;  // the end of the file: what was read is all there is
        done += static_cast<DWORD>(got);
    }
    if (bytesRead != nullptr) *bytesRead = done;
    return TRUE;
}

DWORD BoardPlatform::GetFileSize(HANDLE file, DWORD* sizeHigh) {
    HandleObject* object = FindHandle(file);
    const auto* opened = object == nullptr ? nullptr : std::get_if<FileHandle>(object);
    if (opened == nullptr) {
        lastError_ = ERROR_INVALID_HANDLE;
        return INVALID_FILE_SIZE;
    }
    std::error_code error;
    const std::optional<std::uint64_t> size = opened->file.Size(error);
    if (!size) {
        lastError_ = ERROR_READ_FAULT;
        return INVALID_FILE_SIZE;
    }
    if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(*size >> 32);
    // A low part of 0xFFFFFFFF is a real size only when the error says so.
    lastError_ = NO_ERROR;
    return static_cast<DWORD>(*size);
}

BOOL BoardPlatform::CloseHandle(HANDLE handle) {
    const auto found = handles_.find(static_cast<std::uintptr_t>(handle));
    if (found == handles_.end()) return Fail(ERROR_INVALID_HANDLE);
    handles_.erase(found);
    return TRUE;
}

// ---- registry ----

bool BoardPlatform::SubKeyPath(HKEY key, const char16_t* subKey, std::string& path) const {
    std::string base;
    if (key != HKEY_CURRENT_USER) {
        const auto found = keys_.find(static_cast<std::uintptr_t>(key));
        if (found == keys_.end()) return false;
        base = found->second.path;
    }
    const std::u16string_view sub = Terminated(subKey);
    if (sub.empty()) {
        path = base;
        return true;
    }
    const std::string text = os::Utf16ToUtf8(sub);
    // Every component names a key: no empty ones, none at either end.
    if (text.front() == '\\' || text.back() == '\\' || text.find("\\\\") != std::string::npos) return false;
    path = base.empty() ? text : base + "\\" + text;
    return true;
}

HKEY BoardPlatform::AddKey(std::string path, bool changed) {
    const std::uintptr_t value = nextKey_;
    nextKey_ += 4;
    keys_.emplace(value, OpenKey{std::move(path), changed});
    return HKEY{value};
}

LONG BoardPlatform::KeyToOpen(HKEY key, const char16_t* subKey, const HKEY* result, std::string& path) const {
    if (result == nullptr) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    if (!held()) return static_cast<LONG>(ERROR_NOT_READY);
    if (key != HKEY_CURRENT_USER && keys_.count(static_cast<std::uintptr_t>(key)) == 0) {
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    }
    if (!SubKeyPath(key, subKey, path)) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    return ERROR_SUCCESS;
}

LONG BoardPlatform::RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD, REGSAM, HKEY* result) {
    std::string path;
    if (const LONG refused = KeyToOpen(key, subKey, result, path); refused != ERROR_SUCCESS) return refused;
    if (!registry_.KeyExists(path)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    *result = AddKey(std::move(path), false);
    return ERROR_SUCCESS;
}

LONG BoardPlatform::RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD, char16_t*, DWORD,
                                    REGSAM, void*, HKEY* result, DWORD* disposition) {
    std::string path;
    if (const LONG refused = KeyToOpen(key, subKey, result, path); refused != ERROR_SUCCESS) return refused;
    const bool created = registry_.CreateKey(path);
    if (created) Unsaved(path, std::nullopt);
    if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = AddKey(std::move(path), created);
    return ERROR_SUCCESS;
}

LONG BoardPlatform::RegSetValueExW(HKEY key, const char16_t* valueName, DWORD, DWORD type,
                                   const BYTE* data, DWORD dataSize) {
    if (!held()) return static_cast<LONG>(ERROR_NOT_READY);
    OpenKey* open = nullptr;
    std::string path;
    if (key != HKEY_CURRENT_USER) {
        const auto found = keys_.find(static_cast<std::uintptr_t>(key));
        if (found == keys_.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
        open = &found->second;
        path = open->path;
    }
    const std::string name = os::Utf16ToUtf8(Terminated(valueName));
    if (type == REG_DWORD) {
        if (data == nullptr || dataSize != sizeof(DWORD)) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
        DWORD value = 0;
        std::memcpy(&value, data, sizeof value);
        registry_.SetDword(path, name, value);
        Unsaved(path, name);
    } else if (type == REG_SZ) {
        if ((data == nullptr && dataSize != 0) || dataSize % 2 != 0) {
            return static_cast<LONG>(ERROR_INVALID_PARAMETER);
        }
        std::u16string text(dataSize / 2, u'\0');
        if (dataSize != 0) std::memcpy(text.data(), data, dataSize);
        text.resize(std::u16string_view(text.c_str()).size());  // up to the terminator
        registry_.SetString(path, name, os::Utf16ToUtf8(text));
        Unsaved(path, name);
    } else {
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    }
    if (open != nullptr) {
        open->changed = true;
        return ERROR_SUCCESS;
    }
    // The root is never closed, so a change there is written at once.
    return SaveRegistry() ? ERROR_SUCCESS : static_cast<LONG>(ERROR_WRITE_FAULT);
}

LONG BoardPlatform::RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    const auto found = keys_.find(static_cast<std::uintptr_t>(key));
    if (found == keys_.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    const bool changed = found->second.changed;
    keys_.erase(found);
    if (!changed) return ERROR_SUCCESS;
    if (!SaveRegistry()) return static_cast<LONG>(ERROR_WRITE_FAULT);
    // What was written is in the file now; other keys need not write it again.
    for (auto& [value, other] : keys_) other.changed = false;
    return ERROR_SUCCESS;
}

bool BoardPlatform::SaveRegistry() {
    try {
        registry_.Save();
    } catch (const BoardError& error) {
        registryFailure_ = error.what();
        return false;
    }
    unsavedValues_.clear();
    unsavedKeys_.clear();
    return true;
}

void BoardPlatform::Unsaved(const std::string& key, const std::optional<std::string>& name) {
    const std::string keyText = key.empty() ? "HKEY_CURRENT_USER" : "HKEY_CURRENT_USER\\" + key;
    std::vector<std::string>& list = name ? unsavedValues_ : unsavedKeys_;
    const std::string text = name ? (name->empty() ? "(default)" : *name) + " in " + keyText : keyText;
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

void BoardPlatform::FinishRegistry() {
    if (unsavedValues_.empty() && unsavedKeys_.empty()) return;
    if (!SaveRegistry() && !registryFailureTold_ && notice_) {
        // The values are what a user set; a key made on the way to one goes with it.
        const bool values = !unsavedValues_.empty();
        const std::vector<std::string>& unsaved = values ? unsavedValues_ : unsavedKeys_;
        std::string what = std::string("the registry ") + (values ? "value" : "key");
        what += unsaved.size() > 1 ? "s " : " ";
        for (std::size_t i = 0; i < unsaved.size(); ++i) what += (i == 0 ? "" : ", ") + unsaved[i];
        notice_(what + (unsaved.size() > 1 ? " were" : " was") + " not saved: " + registryFailure_);
        registryFailureTold_ = true;
    }
    // What the host would not take is given up: the next hold reads the file as it stands.
    unsavedValues_.clear();
    unsavedKeys_.clear();
}

// ---- process ----

void BoardPlatform::Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void BoardPlatform::WriteConsole(std::u16string_view text) {
    const std::string utf8 = os::Utf16ToUtf8(text);
    consolePending_ += utf8;
    // A line shows as soon as it ends. Text that does not end one, the "#"
    // written for each block, is let out at most every 20 ms: one console
    // write for each block would cost the update of a large picture a few
    // per cent beyond its flash writes when the console is a pipe being read.
    constexpr std::chrono::milliseconds kProgressInterval{20};
    if (text.find(u'\n') != std::u16string_view::npos ||
        std::chrono::steady_clock::now() - consoleFlushed_ >= kProgressInterval) {
        FlushConsole();
    }
    // Told once the console has the text: a watcher never holds it back.
    if (consoleWatcher_) consoleWatcher_(utf8);
}

void BoardPlatform::FlushConsole() {
    if (!consolePending_.empty()) {
        // A Windows console takes it as UTF-16, anything else as the bytes they are.
        os::WriteConsoleText(console_, consolePending_);
        consolePending_.clear();
    }
    std::fflush(console_);
    consoleFlushed_ = std::chrono::steady_clock::now();
}

void* BoardPlatform::Allocate(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void BoardPlatform::Release(void* block) { std::free(block); }

TargetAddress BoardPlatform::MapTargetBuffer(const void* buffer, std::size_t bytes) {
    return addresses_.Map(buffer, bytes);
}

void BoardPlatform::UnmapTargetBuffer(TargetAddress address) { addresses_.Unmap(address); }

}  // namespace splash::board
