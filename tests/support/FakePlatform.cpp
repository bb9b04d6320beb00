#include "FakePlatform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include <utf8.h>

namespace splash::testing {

std::string Utf8(std::u16string_view text) {
    std::string out;
    try {
        utf8::utf16to8(text.begin(), text.end(), std::back_inserter(out));
    } catch (const utf8::exception&) {
        // Half a surrogate pair: shown unit by unit, so that a test still says what it got.
        out.clear();
        for (const char16_t unit : text) {
            if (unit < 0x80) {
                out += static_cast<char>(unit);
            } else {
                char escaped[12];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(unit));
                out += escaped;
            }
        }
    }
    return out;
}

std::u16string Utf16(std::string_view text) {
    std::u16string out;
    utf8::utf8to16(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

namespace {

std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string Dec(std::uint64_t value) { return std::to_string(value); }

std::string Address(TargetAddress address) { return address == 0 ? "0" : Hex(address); }

std::string Handle(HANDLE handle) {
    if (handle == NULL_HANDLE) return "null";
    if (handle == INVALID_HANDLE_VALUE) return "INVALID";
    return Hex(static_cast<std::uintptr_t>(handle));
}

std::string Key(HKEY key) {
    if (key == HKEY_CURRENT_USER) return "HKCU";
    if (key == NULL_HKEY) return "null";
    return Hex(static_cast<std::uintptr_t>(key));
}

std::string Pointer(const void* pointer) { return pointer == nullptr ? "null" : "ptr"; }

std::string Text(const char16_t* text) {
    return text == nullptr ? "null" : Utf8(std::u16string_view(text));
}

std::string RequestWords(const FlashRequest& r) {
    return "req{" + Dec(r.Opcode) + "," + Dec(r.SectorAddr) + "," + Dec(r.NbSector) + "," +
           Address(r.DataBuffer) + "," + Address(r.AuxBuffer) + "}";
}

// An input buffer as the call shows it: a request record or a word by its
// contents, anything else by whether it is there.
std::string InputBuffer(const void* in, DWORD inSize) {
    if (in == nullptr) return "null";
    if (inSize == sizeof(FlashRequest)) {
        FlashRequest request;
        std::memcpy(&request, in, sizeof(request));
        return RequestWords(request);
    }
    if (inSize == sizeof(std::uint32_t)) {
        std::uint32_t word;
        std::memcpy(&word, in, sizeof(word));
        return "u32{" + Dec(word) + "}";
    }
    return "ptr";
}

void FillName(char16_t* field, std::size_t units, std::u16string_view name) {
    const std::size_t copied = std::min(name.size(), units - 1);
    std::copy_n(name.data(), copied, field);
    field[copied] = u'\0';
    // What follows the terminator is not part of the name; a reader that
    // looks past it finds this.
    std::fill(field + copied + 1, field + units, u'?');
}

void FillStore(STOREINFO& info, const FakeStore& store) {
    FillName(info.szDeviceName, DEVICENAMESIZE, store.device);
    FillName(info.szStoreName, STORENAMESIZE, store.name);
}

}  // namespace

// ---- FakeFlash ----------------------------------------------------------------

std::vector<std::uint8_t> FakeFlash::SectorData(std::uint32_t sector) const {
    const auto found = sectors_.find(sector);
    if (found == sectors_.end()) return std::vector<std::uint8_t>(geometry.NbBytePerSector, 0xFF);
    return found->second.data;
}

FakeFlash::InfoBytes FakeFlash::SectorInfoBytes(std::uint32_t sector) const {
    const auto found = sectors_.find(sector);
    if (found == sectors_.end()) {
        InfoBytes erased;
        erased.fill(0xFF);
        return erased;
    }
    return found->second.info;
}

std::vector<std::uint8_t> FakeFlash::BlockData(std::uint32_t block) const {
    std::vector<std::uint8_t> data;
    const std::uint64_t first = std::uint64_t{block} * SectorsPerBlock();
    for (std::uint64_t s = first; s < first + SectorsPerBlock(); ++s) {
        const std::vector<std::uint8_t> sector = SectorData(static_cast<std::uint32_t>(s));
        data.insert(data.end(), sector.begin(), sector.end());
    }
    return data;
}

std::vector<std::uint32_t> FakeFlash::ProgrammedSectors() const {
    std::vector<std::uint32_t> programmed;
    for (const auto& [sector, contents] : sectors_) programmed.push_back(sector);
    return programmed;
}

std::vector<std::uint32_t> FakeFlash::ProgrammedBlocks() const {
    std::vector<std::uint32_t> blocks;
    for (const auto& [sector, contents] : sectors_) {
        const std::uint32_t block = sector / SectorsPerBlock();
        if (blocks.empty() || blocks.back() != block) blocks.push_back(block);
    }
    return blocks;
}

std::optional<std::uint32_t> FakeFlash::BlockStatus(std::uint32_t block) const {
    if (!InRange(block) || statusFail.count(block) != 0) return std::nullopt;
    const auto found = status.find(block);
    return found == status.end() ? defaultStatus : found->second;
}

bool FakeFlash::EraseBlock(std::uint32_t block) {
    if (!InRange(block) || eraseFail.count(block) != 0) return false;
    const std::uint64_t first = std::uint64_t{block} * SectorsPerBlock();
    sectors_.erase(sectors_.lower_bound(static_cast<std::uint32_t>(first)),
                   sectors_.lower_bound(static_cast<std::uint32_t>(
                       std::min<std::uint64_t>(first + SectorsPerBlock(), UINT32_MAX))));
    erased.push_back(block);
    return true;
}

bool FakeFlash::WriteSectors(std::uint32_t firstSector, std::uint32_t count, std::span<const std::uint8_t> data,
                             std::span<const std::uint8_t> sectorInfo) {
    return Program(firstSector, count, data.data(), sectorInfo.data());
}

bool FakeFlash::Program(std::uint32_t startSector, std::uint32_t sectorCount,
                        const std::uint8_t* data, const std::uint8_t* info) {
    if (SectorsPerBlock() == 0) return false;
    const std::uint64_t end = std::uint64_t{startSector} + sectorCount;
    for (std::uint64_t s = startSector; s < end; ++s) {
        const std::uint64_t block = s / SectorsPerBlock();
        if (block >= geometry.NbBlock || writeFail.count(static_cast<std::uint32_t>(block)) != 0) {
            return false;
        }
    }
    const std::size_t sectorBytes = geometry.NbBytePerSector;
    for (std::uint32_t i = 0; i < sectorCount; ++i) {
        const std::uint32_t sector = startSector + i;
        auto [at, fresh] = sectors_.try_emplace(sector);
        Sector& contents = at->second;
        if (fresh) {
            contents.data.assign(sectorBytes, 0xFF);
            contents.info.fill(0xFF);
        }
        // Programming can only clear bits.
        if (data != nullptr) {
            for (std::size_t b = 0; b < sectorBytes; ++b) contents.data[b] &= data[i * sectorBytes + b];
        }
        if (info != nullptr) {
            for (std::size_t b = 0; b < kInfoBytes; ++b) contents.info[b] &= info[i * kInfoBytes + b];
        }
    }
    Write write{startSector, sectorCount, data != nullptr, {}};
    if (info != nullptr) write.info.assign(info, info + std::size_t{sectorCount} * kInfoBytes);
    writes.push_back(std::move(write));
    return true;
}

// ---- FakePlatform: bookkeeping --------------------------------------------------

FakePlatform::FakePlatform()
    : kernelOpcodes{FLASH_OP_WRITE_SECTOR, FLASH_OP_ERASE_BLOCK, FLASH_OP_GET_INFO,
                    FLASH_OP_GET_BLOCK_STATUS},
      nextHandle_{{HandleKind::Search, kFirstSearchHandle},
                  {HandleKind::Store, kFirstStoreHandle},
                  {HandleKind::Device, kFirstDeviceHandle},
                  {HandleKind::File, kFirstFileHandle}} {}

FakePlatform::~FakePlatform() {
    for (const auto& [block, numberAndSize] : live_) std::free(block);
}

void FakePlatform::Record(std::string name, std::string text) {
    calls.push_back({std::move(name), std::move(text)});
}

void FakePlatform::Fault(std::string what) { faults.push_back(std::move(what)); }

HANDLE FakePlatform::NewHandle(HandleKind kind, std::u16string name) {
    const HANDLE handle{nextHandle_[kind]++};
    handles_[handle] = OpenHandle{kind, std::move(name)};
    return handle;
}

FakePlatform::OpenHandle* FakePlatform::Find(HANDLE handle, HandleKind kind) {
    const auto found = handles_.find(handle);
    if (found == handles_.end() || found->second.kind != kind) return nullptr;
    return &found->second;
}

HKEY FakePlatform::NewKey(std::u16string path) {
    const HKEY key{nextKey_++};
    keys_[key] = std::move(path);
    return key;
}

FakeFile& FakePlatform::PutFile(const std::u16string& path, std::vector<std::uint8_t> bytes) {
    FakeFile& file = files[path];
    file = FakeFile{};
    file.bytes = std::move(bytes);
    return file;
}

void FakePlatform::SetCommandLine(std::u16string_view text) {
    commandLine_.assign(text.begin(), text.end());
    commandLine_.push_back(u'\0');
}

std::u16string FakePlatform::CommandLine() const { return std::u16string(commandLine_.data()); }

std::vector<std::string> FakePlatform::Calls() const {
    std::vector<std::string> texts;
    for (const Call& call : calls) texts.push_back(call.text);
    return texts;
}

std::vector<std::string> FakePlatform::CallsNamed(
    std::initializer_list<std::string_view> names) const {
    std::vector<std::string> texts;
    for (const Call& call : calls) {
        if (std::find(names.begin(), names.end(), call.name) != names.end()) texts.push_back(call.text);
    }
    return texts;
}

std::vector<std::string> FakePlatform::Requests() const {
    return CallsNamed({"KernelIoControl", "DeviceIoControl"});
}

std::vector<std::string> FakePlatform::FlashTraffic() const {
    std::vector<std::string> texts;
    for (const Call& call : calls) {
        if (call.name == "Allocate" || call.name == "Release" || call.name == "MapTargetBuffer" ||
            call.name == "UnmapTargetBuffer" || call.name == "WriteConsole") {
            continue;
        }
        texts.push_back(call.text);
    }
    return texts;
}

std::map<int, std::size_t> FakePlatform::LiveAllocationSizes() const {
    std::map<int, std::size_t> sizes;
    for (const auto& [block, numberAndSize] : live_) sizes[numberAndSize.first] = numberAndSize.second;
    return sizes;
}

std::vector<std::string> FakePlatform::OpenHandles() const {
    static constexpr const char* kKinds[] = {"search", "store", "device", "file"};
    std::vector<std::string> open;
    for (const auto& [handle, entry] : handles_) {
        open.push_back(std::string(kKinds[static_cast<int>(entry.kind)]) + " " + Utf8(entry.name) +
                       " " + Handle(handle));
    }
    return open;
}

std::vector<std::string> FakePlatform::OpenKeys() const {
    std::vector<std::string> open;
    for (const auto& [key, path] : keys_) open.push_back(Key(key) + " " + Utf8(path));
    return open;
}

// ---- Flash requests -------------------------------------------------------------

BOOL FakePlatform::KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                   DWORD* bytesReturned) {
    const std::size_t at = calls.size();
    Record("KernelIoControl", "KernelIoControl(" + Hex(code) + ", " + InputBuffer(in, inSize) +
                                  ", " + Dec(inSize) + ", " + Pointer(out) + ", " + Dec(outSize) +
                                  ", " + Pointer(bytesReturned) + ")");
    if (bytesReturned != nullptr) *bytesReturned = 0;
    BOOL served = FALSE;
    const std::optional<FlashRequest> request = board::FlashServer::KernelRecord(code, in, inSize);
    if (request && kernelOpcodes.count(request->Opcode) == 0) {
        lastError_ = 50;  // not supported
    } else {
        const board::FlashReply reply = checked_.Kernel(code, in, inSize, out, outSize);
        served = reply.served ? TRUE : FALSE;
        if (!reply.served) lastError_ = reply.error;
    }
    calls[at].text += " -> " + Dec(served);
    return served;
}

BOOL FakePlatform::DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out,
                                   DWORD outSize, DWORD* bytesReturned, void* overlapped) {
    const std::size_t at = calls.size();
    Record("DeviceIoControl", "DeviceIoControl(" + Handle(device) + ", " + Hex(code) + ", " +
                                  InputBuffer(in, inSize) + ", " + Dec(inSize) + ", " +
                                  Pointer(out) + ", " + Dec(outSize) + ", " +
                                  Pointer(bytesReturned) + ", " + Pointer(overlapped) + ")");
    if (bytesReturned != nullptr) *bytesReturned = 0;
    BOOL served = FALSE;
    const OpenHandle* open = Find(device, HandleKind::Device);
    if (open == nullptr) {
        Fault("DeviceIoControl on " + Handle(device) + ", which is no open device");
        lastError_ = ERROR_INVALID_HANDLE;
    } else if (open->name != nandDevice) {
        lastError_ = ERROR_INVALID_PARAMETER;
    } else if (const auto failure = driverFailures.find(code); failure != driverFailures.end()) {
        lastError_ = failure->second;
    } else {
        const board::FlashReply reply = checked_.Driver(code, in, inSize, out, outSize);
        served = reply.served ? TRUE : FALSE;
        if (!reply.served) lastError_ = reply.error;
        if (bytesReturned != nullptr) *bytesReturned = reply.bytesReturned;
    }
    calls[at].text += " -> " + Dec(served);
    return served;
}

// ---- Stores, files and handles ------------------------------------------------------

HANDLE FakePlatform::FindFirstStore(STOREINFO* info) {
    const std::size_t at = calls.size();
    Record("FindFirstStore",
           "FindFirstStore(" + (info == nullptr ? std::string("null") : "{cbSize " + Dec(info->cbSize) + "}") + ")");
    HANDLE result = INVALID_HANDLE_VALUE;
    if (info == nullptr) {
        Fault("FindFirstStore without a record");
    } else {
        STOREINFO cleared{};
        cleared.cbSize = info->cbSize;
        if (std::memcmp(&cleared, info, sizeof(STOREINFO)) != 0) Fault("FindFirstStore: the record was not cleared");
        if (findFirstStoreFails || stores.empty()) {
            lastError_ = 18;  // no more files
        } else {
            FillStore(*info, stores.front());
            result = NewHandle(HandleKind::Search, u"stores");
        }
    }
    calls[at].text += " -> " + Handle(result);
    return result;
}

BOOL FakePlatform::FindNextStore(HANDLE search, STOREINFO* info) {
    const std::size_t at = calls.size();
    Record("FindNextStore", "FindNextStore(" + Handle(search) + ", " +
                                (info == nullptr ? std::string("null") : "{cbSize " + Dec(info->cbSize) + "}") + ")");
    BOOL found = FALSE;
    OpenHandle* open = Find(search, HandleKind::Search);
    if (open == nullptr || info == nullptr) {
        Fault("FindNextStore on " + Handle(search) + ", which is no open search");
        lastError_ = ERROR_INVALID_HANDLE;
    } else if (open->storeIndex + 1 >= stores.size()) {
        open->storeIndex = stores.size();
        lastError_ = 18;
    } else {
        FillStore(*info, stores[++open->storeIndex]);
        found = TRUE;
    }
    calls[at].text += " -> " + Dec(found);
    return found;
}

HANDLE FakePlatform::OpenStore(const char16_t* deviceName) {
    const std::size_t at = calls.size();
    Record("OpenStore", "OpenStore(" + Text(deviceName) + ")");
    HANDLE result = INVALID_HANDLE_VALUE;
    const std::u16string name = deviceName == nullptr ? u"" : deviceName;
    const bool known = std::any_of(stores.begin(), stores.end(),
                                   [&name](const FakeStore& s) { return s.device == name; });
    if (!known || openStoreFails.count(name) != 0) {
        lastError_ = ERROR_FILE_NOT_FOUND;
    } else {
        result = NewHandle(HandleKind::Store, name);
    }
    calls[at].text += " -> " + Handle(result);
    return result;
}

HANDLE FakePlatform::CreateFileW(const char16_t* name, DWORD access, DWORD shareMode,
                                 void* security, DWORD creation, DWORD flags, HANDLE templateFile) {
    const std::size_t at = calls.size();
    Record("CreateFileW", "CreateFileW(" + Text(name) + ", " + Hex(access) + ", " + Hex(shareMode) +
                              ", " + Pointer(security) + ", " + Dec(creation) + ", " + Hex(flags) +
                              ", " + Handle(templateFile) + ")");
    HANDLE result = INVALID_HANDLE_VALUE;
    const std::u16string path = name == nullptr ? u"" : name;
    createFileNames.push_back(path);
    if (onCreateFile) onCreateFile();
    const bool device = std::any_of(stores.begin(), stores.end(),
                                    [&path](const FakeStore& s) { return s.device == path; });
    const auto file = files.find(path);
    if (const auto failure = createFileFails.find(path); failure != createFileFails.end()) {
        lastError_ = failure->second;
    } else if (device) {
        result = NewHandle(HandleKind::Device, path);
    } else if (file == files.end() || creation != OPEN_EXISTING) {
        lastError_ = ERROR_FILE_NOT_FOUND;
    } else if (file->second.readOnly && (access & GENERIC_WRITE) != 0) {
        lastError_ = ERROR_ACCESS_DENIED;
    } else {
        result = NewHandle(HandleKind::File, path);
    }
    calls[at].text += " -> " + Handle(result);
    return result;
}

BOOL FakePlatform::ReadFile(HANDLE handle, void* buffer, DWORD bytesToRead, DWORD* bytesRead,
                            void* overlapped) {
    const std::size_t at = calls.size();
    Record("ReadFile", "ReadFile(" + Handle(handle) + ", " + Pointer(buffer) + ", " +
                           Dec(bytesToRead) + ", " + Pointer(bytesRead) + ", " +
                           Pointer(overlapped) + ")");
    BOOL result = FALSE;
    DWORD delivered = 0;
    OpenHandle* open = Find(handle, HandleKind::File);
    if (open == nullptr || buffer == nullptr || bytesRead == nullptr) {
        Fault("ReadFile on " + Handle(handle) + " without an open file, a buffer or a count");
        lastError_ = ERROR_INVALID_HANDLE;
    } else {
        const FakeFile& file = files.at(open->name);
        const int number = ++open->readsDone;
        const auto scripted = file.reads.find(number);
        const std::uint64_t available =
            open->position < file.bytes.size() ? file.bytes.size() - open->position : 0;
        std::uint64_t count = std::min<std::uint64_t>(bytesToRead, available);
        if (scripted != file.reads.end() && scripted->second.fails) {
            lastError_ = ERROR_READ_FAULT;
        } else {
            if (scripted != file.reads.end()) count = std::min<std::uint64_t>(count, scripted->second.delivers);
            std::memcpy(buffer, file.bytes.data() + open->position, static_cast<std::size_t>(count));
            open->position += count;
            delivered = static_cast<DWORD>(count);
            result = TRUE;
        }
    }
    if (bytesRead != nullptr) *bytesRead = delivered;
    calls[at].text += " -> " + Dec(result) + " [" + Dec(delivered) + "]";
    return result;
}

DWORD FakePlatform::GetFileSize(HANDLE handle, DWORD* sizeHigh) {
    const std::size_t at = calls.size();
    Record("GetFileSize", "GetFileSize(" + Handle(handle) + ", " + Pointer(sizeHigh) + ")");
    DWORD low = INVALID_FILE_SIZE;
    const OpenHandle* open = Find(handle, HandleKind::File);
    if (open == nullptr) {
        Fault("GetFileSize on " + Handle(handle) + ", which is no open file");
        lastError_ = ERROR_INVALID_HANDLE;
        calls[at].text += " -> " + Dec(low);
        return low;
    }
    const FakeFile& file = files.at(open->name);
    if (file.sizeError) {
        lastError_ = *file.sizeError;
        calls[at].text += " -> " + Dec(low);
        return low;
    }
    const std::uint64_t size = file.reportedSize.value_or(file.bytes.size());
    low = static_cast<DWORD>(size);
    const auto high = static_cast<DWORD>(size >> 32);
    if (sizeHigh != nullptr) *sizeHigh = high;
    lastError_ = NO_ERROR;
    calls[at].text += " -> " + Dec(low) + " [high " + Dec(high) + "]";
    return low;
}

BOOL FakePlatform::CloseHandle(HANDLE handle) {
    const std::size_t at = calls.size();
    Record("CloseHandle", "CloseHandle(" + Handle(handle) + ")");
    BOOL closed = FALSE;
    if (handles_.erase(handle) == 0) {
        Fault("CloseHandle on " + Handle(handle) + ", which is not open");
        lastError_ = ERROR_INVALID_HANDLE;
    } else {
        closed = TRUE;
    }
    calls[at].text += " -> " + Dec(closed);
    return closed;
}

DWORD FakePlatform::GetLastError() {
    Record("GetLastError", "GetLastError() -> " + Dec(lastError_));
    return lastError_;
}

// ---- The registry -------------------------------------------------------------

LONG FakePlatform::RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD options, REGSAM access,
                                 HKEY* result) {
    const std::size_t at = calls.size();
    Record("RegOpenKeyExW", "RegOpenKeyExW(" + Key(key) + ", " + Text(subKey) + ", " +
                                Dec(options) + ", " + Hex(access) + ", " + Pointer(result) + ")");
    const std::u16string path = subKey == nullptr ? u"" : subKey;
    LONG status = ERROR_FILE_NOT_FOUND;
    if (key != HKEY_CURRENT_USER || result == nullptr) {
        Fault("RegOpenKeyExW: not a key under HKEY_CURRENT_USER");
        status = ERROR_INVALID_PARAMETER;
    } else if (registryKeys.count(path) != 0 && registryOpenFails.count(path) == 0) {
        *result = NewKey(path);
        status = ERROR_SUCCESS;
    }
    calls[at].text += " -> " + Dec(static_cast<std::uint32_t>(status));
    if (status == ERROR_SUCCESS) calls[at].text += " [" + Key(*result) + "]";
    return status;
}

LONG FakePlatform::RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD reserved,
                                   char16_t* keyClass, DWORD options, REGSAM access,
                                   void* security, HKEY* result, DWORD* disposition) {
    const std::size_t at = calls.size();
    Record("RegCreateKeyExW", "RegCreateKeyExW(" + Key(key) + ", " + Text(subKey) + ", " +
                                  Dec(reserved) + ", " + Pointer(keyClass) + ", " + Dec(options) +
                                  ", " + Hex(access) + ", " + Pointer(security) + ", " +
                                  Pointer(result) + ", " + Pointer(disposition) + ")");
    const std::u16string path = subKey == nullptr ? u"" : subKey;
    LONG status = ERROR_ACCESS_DENIED;
    if (key != HKEY_CURRENT_USER || result == nullptr) {
        Fault("RegCreateKeyExW: not a key under HKEY_CURRENT_USER");
        status = ERROR_INVALID_PARAMETER;
    } else if (registryCreateFails.count(path) == 0) {
        const bool existed = !registryKeys.insert(path).second;
        if (disposition != nullptr) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
        *result = NewKey(path);
        status = ERROR_SUCCESS;
    }
    calls[at].text += " -> " + Dec(static_cast<std::uint32_t>(status));
    if (status == ERROR_SUCCESS) calls[at].text += " [" + Key(*result) + "]";
    return status;
}

LONG FakePlatform::RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type,
                                  const BYTE* data, DWORD dataSize) {
    std::string bytes = "{";
    for (DWORD i = 0; data != nullptr && i < dataSize; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%02x", data[i]);
        bytes += (i == 0 ? "" : " ") + std::string(hex);
    }
    bytes += "}";
    const std::size_t at = calls.size();
    Record("RegSetValueExW", "RegSetValueExW(" + Key(key) + ", " + Text(valueName) + ", " +
                                 Dec(reserved) + ", " + Dec(type) + ", " + bytes + ", " +
                                 Dec(dataSize) + ")");
    LONG status = ERROR_SUCCESS;
    const auto open = keys_.find(key);
    if (open == keys_.end()) {
        Fault("RegSetValueExW on " + Key(key) + ", which is not open");
        status = ERROR_INVALID_HANDLE;
    } else {
        registryValues[{open->second, valueName == nullptr ? u"" : valueName}] =
            RegistryValue{type, std::vector<std::uint8_t>(data, data + dataSize)};
    }
    calls[at].text += " -> " + Dec(static_cast<std::uint32_t>(status));
    return status;
}

LONG FakePlatform::RegCloseKey(HKEY key) {
    const std::size_t at = calls.size();
    Record("RegCloseKey", "RegCloseKey(" + Key(key) + ")");
    LONG status = ERROR_SUCCESS;
    if (keys_.erase(key) == 0) {
        Fault("RegCloseKey on " + Key(key) + ", which is not open");
        status = ERROR_INVALID_HANDLE;
    }
    calls[at].text += " -> " + Dec(static_cast<std::uint32_t>(status));
    return status;
}

// ---- The process, the allocator, the address space ---------------------------------

char16_t* FakePlatform::GetCommandLineW() {
    Record("GetCommandLineW", "GetCommandLineW() -> \"" + Utf8(CommandLine()) + "\"");
    return commandLine_.data();
}

void FakePlatform::Sleep(DWORD milliseconds) {
    Record("Sleep", "Sleep(" + Dec(milliseconds) + ")");
    sleeps.push_back(milliseconds);
}

void FakePlatform::WriteConsole(std::u16string_view text) {
    Record("WriteConsole", "WriteConsole(\"" + Utf8(text) + "\")");
    console += text;
}

void* FakePlatform::Allocate(std::size_t bytes) {
    const int number = ++allocations_;
    if (number == failAllocation) {
        Record("Allocate", "Allocate(" + Dec(bytes) + ") -> null #" + Dec(number));
        return nullptr;
    }
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) throw std::bad_alloc();
    live_[block] = {number, bytes};
    Record("Allocate", "Allocate(" + Dec(bytes) + ") -> #" + Dec(number));
    return block;
}

void FakePlatform::Release(void* block) {
    const auto found = live_.find(block);
    if (found == live_.end()) {
        Record("Release", std::string("Release(") + (block == nullptr ? "null" : "unknown") + ")");
        Fault(block == nullptr ? "Release of null" : "Release of a block the allocator never gave");
        return;
    }
    Record("Release", "Release(#" + Dec(found->second.first) + ")");
    std::free(block);
    live_.erase(found);
}

TargetAddress FakePlatform::MapTargetBuffer(const void* buffer, std::size_t bytes) {
    const TargetAddress address = space_.Map(buffer, bytes);
    Record("MapTargetBuffer", "MapTargetBuffer(" + Dec(bytes) + ") -> " + Address(address));
    return address;
}

void FakePlatform::UnmapTargetBuffer(TargetAddress address) {
    Record("UnmapTargetBuffer", "UnmapTargetBuffer(" + Address(address) + ")");
    if (space_.Resolve(address, 0) == nullptr) Fault("UnmapTargetBuffer of " + Address(address) + ", which is not mapped");
    space_.Unmap(address);
}

}  // namespace splash::testing
