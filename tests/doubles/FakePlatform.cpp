/*
 * Stands in for the platform under test: a call is written down as text, checked for misuse, and
 * then either failed as the test scripted or passed on to a simulated board. Tests script it
 * through plain fields, which are laid down on the board just before a call that depends on them.
 * Handles and keys given out are the fake's own numbers, translated to the board's on the way
 * through. Flash requests from both routes meet in ServeFlash, which also keeps the record of
 * erased and programmed sectors that FakeFlash reports.
 */
#include "FakePlatform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include <utf8.h>

#include "os/HostFile.h"
#include "os/TextEncoding.h"
#include "system/protocol/IoControlCodes.h"
#include "targets/board/UsbDisk.h"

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
                // A unit has at most four hexadecimal digits, so seven characters with the
                // terminator are the most this holds.
                char escaped[12];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(unit));
                out += escaped;
            }
        }
    }
    return out;
}

// Unlike Utf8 this lets the library's exception out when the input is not valid UTF-8.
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

// Address 0 means that no buffer was given, so it prints as a bare 0 and stands out from mapped
// addresses.
std::string Address(TargetAddress address) { return address == 0 ? "0" : Hex(address); }

// Null and INVALID are kept apart in the text, because the open and search calls report failure
// with INVALID_HANDLE_VALUE and not with null.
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

// Tells only whether a pointer was given. Its value would differ from run to run and could not be
// compared with an expected text.
std::string Pointer(const void* pointer) { return pointer == nullptr ? "null" : "ptr"; }

std::string Text(const char16_t* text) {
    return text == nullptr ? "null" : Utf8(std::u16string_view(text));
}

// An erase of the block that begins at sector 4 reads req{3,4,0,0,0}.
std::string RequestWords(const FlashRequest& r) {
    return "req{" + Dec(r.Opcode) + "," + Dec(r.SectorAddr) + "," + Dec(r.NbSector) + "," +
           Address(r.DataBuffer) + "," + Address(r.AuxBuffer) + "}";
}

// An input buffer as the call shows it: a request record or a word by its
// contents, anything else by whether it is there.
std::string InputBuffer(const void* in, DWORD inSize) {
    // The choice goes by size alone, after null has been ruled out. The bytes are copied out and
    // not read through a cast pointer, as the caller's buffer need not be aligned for the type.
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

// What follows a name's terminator in a store record is not part of the
// name; a reader that looks past it finds this, not the board's zeros.
void MarkPastTerminator(char16_t* field, std::size_t units) {
    // The search stays within the field, so a name that fills it without a terminator is left
    // alone. Otherwise the terminator itself is kept: "ab" in a field of five units becomes a, b,
    // NUL, ?, ?.
    const std::size_t length = std::u16string_view(field, units).find(u'\0');
    if (length == std::u16string_view::npos) return;
    std::fill(field + length + 1, field + units, u'?');
}

void MarkPastTerminators(STOREINFO& info) {
    MarkPastTerminator(info.szDeviceName, DEVICENAMESIZE);
    MarkPastTerminator(info.szStoreName, STORENAMESIZE);
}

// The error the old store manager gives for a search that finds nothing.
constexpr DWORD kNoMoreFiles = 18;
// Given for a request whose opcode is not in kernelOpcodes.
constexpr DWORD kNotSupported = 50;

// The board's names for a path below \usbdisk\, each as the disk stores it;
// none for a path no disk could hold.
std::optional<std::vector<std::string>> DiskNames(std::u16string_view path) {
    // The prefix is cut off by length below without being compared, so a path that UsbDisk::Names
    // does not accept has to leave here.
    if (!board::UsbDisk::Names(path)) return std::nullopt;
    std::vector<std::string> names;
    std::u16string_view rest = path.substr(std::u16string_view(u"\\usbdisk\\").size());
    while (true) {
        const std::size_t end = rest.find(u'\\');
        const std::string name = Utf8(rest.substr(0, end));
        // The names become pieces of a path on the host, where "..", "." or a slash would lead
        // somewhere other than a file of that name on the disk.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
        names.push_back(name);
        if (end == std::u16string_view::npos) return names;
        rest = rest.substr(end + 1);
    }
}

board::BoardConfig DefaultConfig() {
    board::BoardConfig config;
    // The script decides which requests the kernel serves; the board serves them all.
    config.kernel_route = true;
    return config;
}

}  // namespace

// ---- FakeFlash ----------------------------------------------------------------

std::vector<std::uint8_t> FakeFlash::BlockData(std::uint32_t block) const {
    // Laid down first, so that a geometry the test has just set is in force before anything is
    // read. A block that cannot be read comes back empty.
    platform_.LayDownBoard();
    return platform_.board.platform().flash().ReadBlockData(block).value_or(std::vector<std::uint8_t>{});
}

std::vector<std::uint8_t> FakeFlash::SectorData(std::uint32_t sector) const {
    const std::uint32_t perBlock = SectorsPerBlock();
    const std::vector<std::uint8_t> block = BlockData(sector / perBlock);
    const std::size_t bytes = geometry.NbBytePerSector;
    // The sector's place within its block: with 64 sectors of 2048 bytes, sector 1087 is sector 63
    // of block 16 and starts at byte 129024. A block too short for it gives an empty result and no
    // partial sector.
    const std::size_t start = std::size_t{sector % perBlock} * bytes;
    if (block.size() < start + bytes) return {};
    return std::vector<std::uint8_t>(block.begin() + static_cast<std::ptrdiff_t>(start),
                                     block.begin() + static_cast<std::ptrdiff_t>(start + bytes));
}

FakeFlash::InfoBytes FakeFlash::SectorInfoBytes(std::uint32_t sector) const {
    platform_.LayDownBoard();
    const std::uint32_t perBlock = SectorsPerBlock();
    InfoBytes bytes{};
    const std::optional<SectorInfo> info =
        platform_.board.platform().flash().ReadSectorInfo(sector / perBlock, sector % perBlock);
    // When there is nothing to read the bytes stay zero, which differs from the 0xFF of
    // information left unprogrammed.
    if (info) std::memcpy(bytes.data(), &*info, bytes.size());
    return bytes;
}

std::vector<std::uint32_t> FakeFlash::ProgrammedSectors() const {
    return std::vector<std::uint32_t>(programmed_.begin(), programmed_.end());
}

std::vector<std::uint32_t> FakeFlash::ProgrammedBlocks() const {
    std::vector<std::uint32_t> blocks;
    // The sectors come in ascending order, so those of one block stand together and comparing with
    // the last block listed is enough to avoid duplicates. With 64 sectors a block, sectors 0, 1
    // and 64 give blocks 0 and 1.
    for (const std::uint32_t sector : programmed_) {
        const std::uint32_t block = sector / SectorsPerBlock();
        if (blocks.empty() || blocks.back() != block) blocks.push_back(block);
    }
    return blocks;
}

void FakeFlash::Erased(std::uint32_t block) {
    // Kept in order and with repeats, so a test can see a block erased twice.
    erased.push_back(block);
    // Worked out in 64 bits and capped at the end, so that a high block number cannot wrap round
    // and remove the wrong sectors. With 64 sectors a block, block 2 drops sectors 128 to 191 from
    // the programmed set.
    const std::uint64_t first = std::uint64_t{block} * SectorsPerBlock();
    programmed_.erase(programmed_.lower_bound(static_cast<std::uint32_t>(first)),
                      programmed_.lower_bound(static_cast<std::uint32_t>(
                          std::min<std::uint64_t>(first + SectorsPerBlock(), UINT32_MAX))));
}

void FakeFlash::Programmed(const targets::FlashOperation& write) {
    // The set tells what is programmed now and Erased takes sectors out of it again; `writes` is
    // the full history and keeps them.
    for (std::uint32_t i = 0; i < write.sectorCount; ++i) programmed_.insert(write.firstSector + i);
    // The sector information is copied because the operation only refers to the sender's buffer.
    // Of the data just its presence is kept; the bytes can be read back from the board.
    writes.push_back(Write{write.firstSector, write.sectorCount, !write.data.empty(),
                           std::vector<std::uint8_t>(write.sectorInfo.begin(), write.sectorInfo.end())});
}

bool FakeFlash::Program(std::uint32_t startSector, std::uint32_t sectorCount, const std::uint8_t* data,
                        const std::uint8_t* info) {
    // Lets a test prepare the flash. The request goes straight to the board, past the fake's own
    // KernelIoControl, so it leaves no line in `calls` and meets no scripted failure. It does
    // count in `writes` and among the programmed sectors.
    platform_.LayDownBoard();
    board::BoardPlatform& board = platform_.board.platform();
    // Sector information of 0xFF programs nothing where none is given.
    const std::vector<std::uint8_t> noInfo(std::size_t{sectorCount} * kInfoBytes, 0xFF);
    const std::uint8_t* infoBytes = info != nullptr ? info : noInfo.data();
    // Address 0 tells the server that the write has no data, so a null pointer must not be mapped.
    const TargetAddress dataAddress =
        data == nullptr ? 0 : board.MapTargetBuffer(data, std::size_t{sectorCount} * geometry.NbBytePerSector);
    const TargetAddress infoAddress = board.MapTargetBuffer(infoBytes, std::size_t{sectorCount} * kInfoBytes);
    FlashRequest request{FLASH_OP_WRITE_SECTOR, startSector, sectorCount, dataAddress, infoAddress};
    // Decoded while its addresses are mapped, since the result is what Programmed needs to note
    // the write. It is read as an operation only once the board has served the same request.
    const targets::DecodedRequest decoded = platform_.server_.DecodeKernel(IOCTL_HAL_NAND_REQUEST, &request, sizeof request);
    const bool served = board.KernelIoControl(IOCTL_HAL_NAND_REQUEST, &request, sizeof request, nullptr, 0, nullptr);
    if (served) Programmed(std::get<targets::FlashOperation>(decoded));
    // The mappings belong to this call alone and must be gone when it returns, or they would count
    // as live at the end of the test. Data address 0 was never mapped.
    board.UnmapTargetBuffer(infoAddress);
    if (dataAddress != 0) board.UnmapTargetBuffer(dataAddress);
    return served;
}

// ---- FakePlatform: bookkeeping --------------------------------------------------

ScriptedBoard::ScriptedBoard() : board(DefaultConfig()) {}

// The kernel serves all four opcodes until a test takes some out. Each kind of handle counts up
// from a first number of its own.
FakePlatform::FakePlatform()
    : PlatformWrapper(board.platform()),
      kernelOpcodes{FLASH_OP_WRITE_SECTOR, FLASH_OP_ERASE_BLOCK, FLASH_OP_GET_INFO, FLASH_OP_GET_BLOCK_STATUS},
      nextHandle_{{HandleKind::Search, kFirstSearchHandle},
                  {HandleKind::Store, kFirstStoreHandle},
                  {HandleKind::Device, kFirstDeviceHandle},
                  {HandleKind::File, kFirstFileHandle}} {
    // Takes the fields' defaults as already being on the board, so nothing is reconfigured until a
    // test changes one of them.
    laidDown_ = BoardScript{flash.geometry, stores, nandDevice};
}

FakePlatform::~FakePlatform() {
    // Frees what the tested code left unreleased; reporting such a leak is up to the tests,
    // through the live allocations.
    for (const auto& [block, numberAndSize] : live_) std::free(block);
}

bool FakePlatform::BoardScript::operator==(const BoardScript& other) const {
    const auto sameStores = [](const std::vector<FakeStore>& a, const std::vector<FakeStore>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FakeStore& x, const FakeStore& y) {
            return x.name == y.name && x.device == y.device;
        });
    };
    // Stores must match in order as well, and only their name and device count, the two things
    // LayDownBoard passes on. The geometry is compared byte for byte.
    return std::memcmp(&geometry, &other.geometry, sizeof geometry) == 0 && sameStores(stores, other.stores) &&
           nandDevice == other.nandDevice;
}

void FakePlatform::LayDownBoard() {
    const BoardScript wanted{flash.geometry, stores, nandDevice};
    // Called before many operations, often with handles open, when the board refuses to be
    // reconfigured. Leaving early while the script is unchanged is what keeps that from becoming a
    // fault.
    if (wanted == laidDown_) return;
    board::BoardConfig config = board.platform().config();
    // A geometry no board has leaves the board as it was; the wrapper answers the geometry.
    config.flash = BoardGeometryFor(flash.geometry, UINT32_MAX).value_or(config.flash);
    // Rebuilt from the script in full, so a store the test removed goes from the board too.
    config.stores.clear();
    for (const FakeStore& store : stores) config.stores.push_back({Utf8(store.name), Utf8(store.device)});
    config.nand_device = Utf8(nandDevice);
    if (!board.Reconfigure(config)) {
        // laidDown_ keeps its old value here, so the next call that needs the board tries again.
        Fault("the script changed the board while the system had a handle or a key open on it");
        return;
    }
    // Set even when the geometry could not be given to the board. ServeFlash finds that difference
    // by comparing the two geometries itself.
    laidDown_ = wanted;
}

void FakePlatform::LayDownFiles() {
    // Written afresh each time: the test may have changed a file's bytes since,
    // and comparing them costs as much as writing them.
    for (const auto& [path, file] : files) {
        const std::optional<std::vector<std::string>> names = DiskNames(path);
        if (!names) continue;  // a name no disk holds: the board finds nothing there
        // The host path is built name by name under the disk's directory, and missing directories
        // are made before the file is opened.
        std::filesystem::path at = board.platform().usbDisk().directory();
        for (const std::string& name : *names) at /= os::PathFromText(name);
        std::error_code error;
        os::HostFile out;
        if (os::MakeDirectories(at.parent_path(), error)) {
            // Truncated, so that a file which has become shorter keeps no tail of its former
            // bytes.
            out = os::HostFile::Open(
                at, {.access = os::HostFile::Access::Write, .creation = os::HostFile::Creation::Truncated}, error);
        }
        // A file that was never opened covers both earlier failures, the directory and the open;
        // `error` then holds the reason for whichever came last.
        if (!out.is_open() || !out.WriteAt(file.bytes, 0, error)) {
            Fault("cannot put " + Utf8(path) + " on the disk: " + error.message());
        }
    }
}

void FakePlatform::LayDownKeys() {
    for (const std::u16string& key : registryKeys) {
        // A key is made once only. Files are rewritten each time, but a key has no contents here
        // that a test could change behind the fake's back.
        if (!keysLaidDown_.insert(key).second) continue;
        HKEY made = NULL_HKEY;
        if (target().RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &made, nullptr) == ERROR_SUCCESS) {
            // Closed at once, because a key left open would stop LayDownBoard from reconfiguring
            // the board. These calls go to the board directly and do not show in `calls`.
            target().RegCloseKey(made);
        }
    }
}

// The error the script wants for this operation, or none to let it go on. GetInfo has no scripted
// failure here.
std::optional<DWORD> FakePlatform::ScriptedRefusal(const targets::FlashOperation& operation) const {
    using Kind = targets::FlashOperation::Kind;
    const FlashInfo& geometry = flash.geometry;
    // The script fails only blocks that the flash has; a block past the end is left for the board
    // to answer.
    const bool inRange = operation.block < geometry.NbBlock;
    switch (operation.kind) {
        case Kind::GetInfo: return std::nullopt;
        case Kind::GetBlockStatus:
            if (inRange && flash.statusFail.count(operation.block) != 0) return ERROR_READ_FAULT;
            return std::nullopt;
        case Kind::EraseBlock:
            if (inRange && flash.eraseFail.count(operation.block) != 0) return ERROR_GEN_FAILURE;
            return std::nullopt;
        case Kind::WriteSectors: {
            // Added in 64 bits, as a first sector and a count near the 32-bit limit would wrap to
            // a small sum and pass the range test below.
            const std::uint64_t end = std::uint64_t{operation.firstSector} + operation.sectorCount;
            if (geometry.NbSectorPerBlock == 0 || end > std::uint64_t{geometry.NbBlock} * geometry.NbSectorPerBlock) {
                return std::nullopt;
            }
            // Must come before `end - 1`, which for an empty write would lie ahead of the first
            // sector, or wrap if that is sector 0.
            if (operation.sectorCount == 0) return std::nullopt;
            const auto first = static_cast<std::uint32_t>(operation.firstSector / geometry.NbSectorPerBlock);
            const auto last = static_cast<std::uint32_t>((end - 1) / geometry.NbSectorPerBlock);
            // Finds the lowest failing block not before the write, which matters only if the write
            // reaches it. With 64 sectors a block, 16 sectors from 120 end before 136 and touch
            // blocks 1 and 2, so a failing block 2 refuses the whole write.
            const auto touched = flash.writeFail.lower_bound(first);
            if (touched != flash.writeFail.end() && *touched <= last) return ERROR_WRITE_FAULT;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void FakePlatform::Record(std::string name, std::string text) {
    // The name is held apart from the text so that CallsNamed can filter without parsing.
    calls.push_back({std::move(name), std::move(text)});
}

void FakePlatform::Fault(std::string what) { faults.push_back(std::move(what)); }

HANDLE FakePlatform::NewHandle(HandleKind kind, std::u16string name, HANDLE boards) {
    // Numbers of a kind only go up, so a closed handle's number is not given out again and a late
    // use of it is found out.
    const HANDLE handle{nextHandle_[kind]++};
    handles_[handle] = OpenHandle{kind, std::move(name), boards};
    return handle;
}

FakePlatform::OpenHandle* FakePlatform::Find(HANDLE handle, HandleKind kind) {
    // A handle of the wrong kind counts as not found, so a store handle passed to ReadFile is
    // reported like one that is not open.
    const auto found = handles_.find(handle);
    if (found == handles_.end() || found->second.kind != kind) return nullptr;
    return &found->second;
}

HKEY FakePlatform::NewKey(std::u16string path, HKEY boards) {
    // Like a handle: the number is the fake's own, and the board's key is kept beside the path it
    // was opened by.
    const HKEY key{nextKey_++};
    keys_[key] = OpenKey{std::move(path), boards};
    return key;
}

FakeFile& FakePlatform::PutFile(const std::u16string& path, std::vector<std::uint8_t> bytes) {
    FakeFile& file = files[path];
    // Replaces the whole entry, so scripted reads, a size error or a false size set for an earlier
    // file of that path are gone. The reference returned is for scripting the new one.
    file = FakeFile{};
    file.bytes = std::move(bytes);
    return file;
}

void FakePlatform::SetCommandLine(std::u16string_view text) { board.platform().SetCommandLine(std::u16string(text)); }

std::u16string FakePlatform::CommandLine() const {
    // The board's getter is not const, hence the cast. Asking the board directly also keeps a
    // test's own look at the command line out of `calls`.
    return std::u16string(const_cast<board::BoardPlatform&>(board.platform()).GetCommandLineW());
}

std::vector<std::string> FakePlatform::Calls() const {
    std::vector<std::string> texts;
    for (const Call& call : calls) texts.push_back(call.text);
    return texts;
}

std::vector<std::string> FakePlatform::CallsNamed(
    std::initializer_list<std::string_view> names) const {
    std::vector<std::string> texts;
    for (const Call& call : calls) {
        // The result follows the order in which the calls were made, whatever the order of
        // `names`.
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
        // Leaves out memory, mappings and console output; what remains, file, store and registry
        // calls included, keeps its order.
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
    // Keyed by the allocation's number, the same that stands after # in the Allocate line, so a
    // leak can be traced to its call.
    for (const auto& [block, numberAndSize] : live_) sizes[numberAndSize.first] = numberAndSize.second;
    return sizes;
}

std::vector<std::string> FakePlatform::OpenHandles() const {
    // Indexed by the value of HandleKind, so these must stand in the enum's order.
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
    for (const auto& [key, entry] : keys_) open.push_back(Key(key) + " " + Utf8(entry.path));
    return open;
}

// ---- Flash requests -------------------------------------------------------------

template <class Forward>
BOOL FakePlatform::ServeFlash(const targets::DecodedRequest& decoded, Forward forward) {
    // Shared by both routes; `forward` sends the sender's own request to the board by the route it
    // came in on. A request goes through three stages: refused as read, failed by the script,
    // served by the board.
    LayDownBoard();
    const auto* operation = std::get_if<targets::FlashOperation>(&decoded);
    // Refused as it was read (the fault is noted): the board refuses it too.
    if (operation == nullptr) return Forwarded(forward);
    // Comes before the board is touched, so a scripted failure changes neither the flash nor the
    // lists of erasures and writes.
    if (const std::optional<DWORD> refusal = ScriptedRefusal(*operation)) {
        Fail(*refusal);
        return FALSE;
    }
    switch (operation->kind) {
        case targets::FlashOperation::Kind::GetInfo: {
            const FlashInfo boards = board.platform().flash().GetInfo();
            // The board can answer only if it really has the scripted geometry; a test may script
            // one that LayDownBoard could not give it.
            if (std::memcmp(&boards, &flash.geometry, sizeof boards) == 0) return Forwarded(forward);
            // A geometry the board does not have: the script's own.
            const targets::FlashReply reply = server_.Answer(decoded);
            if (!reply.served) Fail(reply.error);
            return reply.served ? TRUE : FALSE;
        }
        case targets::FlashOperation::Kind::GetBlockStatus: {
            // The board goes first so that its own refusals stand, and its answer is then
            // overwritten with the scripted word: the one listed for the block, or the default
            // where none is listed.
            const BOOL served = Forwarded(forward);
            // The script's word, which the board's spare bytes may not be able to say.
            const auto listed = flash.status.find(operation->block);
            const std::uint32_t word = listed != flash.status.end() ? listed->second : flash.defaultStatus;
            if (served) std::memcpy(operation->answer, &word, sizeof word);
            return served;
        }
        case targets::FlashOperation::Kind::EraseBlock: {
            const BOOL served = Forwarded(forward);
            // Noted only after the board has done it, so the lists never claim work that was
            // refused.
            if (served) flash.Erased(operation->block);
            return served;
        }
        case targets::FlashOperation::Kind::WriteSectors: {
            const BOOL served = Forwarded(forward);
            if (served) flash.Programmed(*operation);
            return served;
        }
    }
    return FALSE;
}

BOOL FakePlatform::KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                   DWORD* bytesReturned) {
    // The line is recorded before the call is served and its result appended at the end. It is
    // remembered by index because a reference would dangle if further records made the vector
    // grow.
    const std::size_t at = calls.size();
    Record("KernelIoControl", "KernelIoControl(" + Hex(code) + ", " + InputBuffer(in, inSize) +
                                  ", " + Dec(inSize) + ", " + Pointer(out) + ", " + Dec(outSize) +
                                  ", " + Pointer(bytesReturned) + ")");
    // Cleared before anything can fail, so a refused call reports 0 bytes and not what the caller
    // had there.
    if (bytesReturned != nullptr) *bytesReturned = 0;
    BOOL served = FALSE;
    const std::optional<FlashRequest> request = targets::FlashServer::KernelRecord(code, in, inSize);
    // Models a kernel that does not offer this opcode. It is turned away ahead of the checks, so
    // nothing is told about the rest of the request. Input that is no NAND record goes the other
    // way, where CheckKernel reports it.
    if (request && kernelOpcodes.count(request->Opcode) == 0) {
        Fail(kNotSupported);
    } else {
        // The check runs while the argument is built, so faults are noted before the script or the
        // board has a say.
        served = ServeFlash(checked_.CheckKernel(code, in, inSize, out, outSize), [&] {
            return target().KernelIoControl(code, in, inSize, out, outSize, bytesReturned);
        });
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
        // Checked first, since there is neither a name nor a board handle to go on with.
        Fault("DeviceIoControl on " + Handle(device) + ", which is no open device");
        Fail(ERROR_INVALID_HANDLE);
    } else if (const auto failure = driverFailures.find(code);
               failure != driverFailures.end() && open->name == nandDevice) {
        // Scripted by control code, and only for the NAND driver's own device. The request is not
        // checked against the sender's rules in this case.
        Fail(failure->second);
    } else {
        // The number the caller holds is the fake's; the board knows only its own handle.
        const HANDLE boards = open->boards;
        const auto forward = [&] {
            return target().DeviceIoControl(boards, code, in, inSize, out, outSize, bytesReturned, overlapped);
        };
        if (open->name != nandDevice) {
            // The board answers it (no NAND request reaches another device).
            LayDownBoard();
            served = Forwarded(forward);
        } else {
            served = ServeFlash(checked_.CheckDriver(code, in, inSize, out, outSize), forward);
        }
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
        // The caller must hand over a record that is zero apart from cbSize. It is compared whole
        // with such a record, whatever cbSize holds, and a leftover is noted as a fault without
        // stopping the search.
        STOREINFO cleared{};
        cleared.cbSize = info->cbSize;
        if (std::memcmp(&cleared, info, sizeof(STOREINFO)) != 0) Fault("FindFirstStore: the record was not cleared");
        if (findFirstStoreFails) {
            Fail(kNoMoreFiles);
        } else {
            LayDownBoard();
            const HANDLE search = Forwarded([&] { return target().FindFirstStore(info); });
            if (search != INVALID_HANDLE_VALUE) {
                // Only after the board has filled the record, so that the marks are what the
                // tested code finds behind the names.
                MarkPastTerminators(*info);
                result = NewHandle(HandleKind::Search, u"stores", search);
            }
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
    // The board is not brought up to date here: the search itself is an open handle, and a
    // reconfiguration would be refused.
    const OpenHandle* open = Find(search, HandleKind::Search);
    if (open == nullptr || info == nullptr) {
        Fault("FindNextStore on " + Handle(search) + ", which is no open search");
        Fail(ERROR_INVALID_HANDLE);
    } else {
        found = Forwarded([&] { return target().FindNextStore(open->boards, info); });
        if (found) MarkPastTerminators(*info);
    }
    calls[at].text += " -> " + Dec(found);
    return found;
}

HANDLE FakePlatform::OpenStore(const char16_t* deviceName) {
    const std::size_t at = calls.size();
    Record("OpenStore", "OpenStore(" + Text(deviceName) + ")");
    HANDLE result = INVALID_HANDLE_VALUE;
    // Null is looked up as an empty name in the script, while the board still receives the pointer
    // as it was given.
    const std::u16string name = deviceName == nullptr ? u"" : deviceName;
    if (openStoreFails.count(name) != 0) {
        Fail(ERROR_FILE_NOT_FOUND);
    } else {
        LayDownBoard();
        const HANDLE store = Forwarded([&] { return target().OpenStore(deviceName); });
        // A refusal by the board creates no entry, so the list of open handles holds only what the
        // caller has to close.
        if (store != INVALID_HANDLE_VALUE) result = NewHandle(HandleKind::Store, name, store);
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
    // Noted ahead of any failure, so attempts that do not succeed are listed as well.
    createFileNames.push_back(path);
    // Runs before the script is consulted and the files are written, so a test can change either
    // at the moment of the open and have it count for this very call.
    if (onCreateFile) onCreateFile();
    if (const auto failure = createFileFails.find(path); failure != createFileFails.end()) {
        Fail(failure->second);
    } else {
        LayDownBoard();
        LayDownFiles();
        const HANDLE opened = Forwarded(
            [&] { return target().CreateFileW(name, access, shareMode, security, creation, flags, templateFile); });
        if (opened != INVALID_HANDLE_VALUE) {
            // The path decides the kind: a name on the USB disk is a file, anything else a device.
            // The kind then settles whether ReadFile or DeviceIoControl accepts the handle, and
            // the stored path is compared with nandDevice and looked up in `files`.
            result = NewHandle(board::UsbDisk::Names(path) ? HandleKind::File : HandleKind::Device, path, opened);
        }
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
        Fail(ERROR_INVALID_HANDLE);
    } else {
        // Counted from 1 for each handle, failed reads included, so an entry under 2 applies to
        // the second read after an open.
        const int number = ++open->readsDone;
        const auto file = files.find(open->name);
        const FakeFile::ScriptedRead* scripted = nullptr;
        if (file != files.end()) {
            if (const auto read = file->second.reads.find(number); read != file->second.reads.end()) {
                scripted = &read->second;
            }
        }
        if (scripted != nullptr && scripted->fails) {
            Fail(ERROR_READ_FAULT);
        } else {
            // A short read is made by asking the board for less: 64 bytes wanted and 10 scripted
            // reads 10. A script that allows more than was asked for changes nothing, so the
            // caller's buffer is never overrun.
            const DWORD asked = scripted != nullptr ? std::min(bytesToRead, scripted->delivers) : bytesToRead;
            result = Forwarded([&] { return target().ReadFile(open->boards, buffer, asked, &delivered, overlapped); });
        }
    }
    // Written on failure too, as 0, so the caller does not go by an old count.
    if (bytesRead != nullptr) *bytesRead = delivered;
    calls[at].text += " -> " + Dec(result) + " [" + Dec(delivered) + "]";
    return result;
}

DWORD FakePlatform::GetFileSize(HANDLE handle, DWORD* sizeHigh) {
    const std::size_t at = calls.size();
    Record("GetFileSize", "GetFileSize(" + Handle(handle) + ", " + Pointer(sizeHigh) + ")");
    const OpenHandle* open = Find(handle, HandleKind::File);
    if (open == nullptr) {
        Fault("GetFileSize on " + Handle(handle) + ", which is no open file");
        Fail(ERROR_INVALID_HANDLE);
        calls[at].text += " -> " + Dec(INVALID_FILE_SIZE);
        return INVALID_FILE_SIZE;
    }
    const auto file = files.find(open->name);
    // Fails without asking the board, though the file is there and open.
    if (file != files.end() && file->second.sizeError) {
        Fail(*file->second.sizeError);
        calls[at].text += " -> " + Dec(INVALID_FILE_SIZE);
        return INVALID_FILE_SIZE;
    }
    DWORD high = 0;
    DWORD low = Forwarded([&] { return target().GetFileSize(open->boards, &high); });
    // The 64-bit size is split as the call returns it: 0x100000005 gives a low half of 5 and a
    // high half of 1. Reading the file still yields the bytes really on the disk.
    if (file != files.end() && file->second.reportedSize) {
        // A size the disk does not hold.
        low = static_cast<DWORD>(*file->second.reportedSize);
        high = static_cast<DWORD>(*file->second.reportedSize >> 32);
    }
    // The high half is optional for the caller; the recorded line shows it either way.
    if (sizeHigh != nullptr) *sizeHigh = high;
    calls[at].text += " -> " + Dec(low) + " [high " + Dec(high) + "]";
    return low;
}

BOOL FakePlatform::CloseHandle(HANDLE handle) {
    const std::size_t at = calls.size();
    Record("CloseHandle", "CloseHandle(" + Handle(handle) + ")");
    BOOL closed = FALSE;
    // Looked up without a kind, unlike in the other calls, as searches, stores, devices and files
    // are all closed here.
    const auto open = handles_.find(handle);
    if (open == handles_.end()) {
        Fault("CloseHandle on " + Handle(handle) + ", which is not open");
        Fail(ERROR_INVALID_HANDLE);
    } else {
        closed = Forwarded([&] { return target().CloseHandle(open->second.boards); });
        // Dropped after the board has been asked, which needs the entry, and whatever the board
        // answers. A second close is then reported as a fault.
        handles_.erase(open);
    }
    calls[at].text += " -> " + Dec(closed);
    return closed;
}

DWORD FakePlatform::GetLastError() {
    // Asking is recorded as well, so a test can tell whether and when the engine looked at the
    // error.
    const DWORD error = lastError_.Get();
    Record("GetLastError", "GetLastError() -> " + Dec(error));
    return error;
}

// ---- The registry -------------------------------------------------------------

LONG FakePlatform::RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD options, REGSAM access,
                                 HKEY* result) {
    const std::size_t at = calls.size();
    Record("RegOpenKeyExW", "RegOpenKeyExW(" + Key(key) + ", " + Text(subKey) + ", " +
                                Dec(options) + ", " + Hex(access) + ", " + Pointer(result) + ")");
    const std::u16string path = subKey == nullptr ? u"" : subKey;
    // Stands as the result when the path is in registryOpenFails; the other branches replace it.
    LONG status = ERROR_FILE_NOT_FOUND;
    if (key != HKEY_CURRENT_USER || result == nullptr) {
        Fault("RegOpenKeyExW: not a key under HKEY_CURRENT_USER");
        status = ERROR_INVALID_PARAMETER;
    } else if (registryOpenFails.count(path) == 0) {
        LayDownKeys();
        HKEY opened = NULL_HKEY;
        status = Forwarded([&] { return target().RegOpenKeyExW(key, subKey, options, access, &opened); });
        // The caller's key is written on success only. That also makes it valid to read in the
        // last line, because a null `result` cannot end in success.
        if (status == ERROR_SUCCESS) *result = NewKey(path, opened);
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
    // The answer for a path in registryCreateFails, which falls through both branches.
    LONG status = ERROR_ACCESS_DENIED;
    if (key != HKEY_CURRENT_USER || result == nullptr) {
        Fault("RegCreateKeyExW: not a key under HKEY_CURRENT_USER");
        status = ERROR_INVALID_PARAMETER;
    } else if (registryCreateFails.count(path) == 0) {
        // Keys the test listed must exist on the board first, or the disposition would call an
        // existing key newly created.
        LayDownKeys();
        HKEY made = NULL_HKEY;
        status = Forwarded([&] {
            return target().RegCreateKeyExW(key, subKey, reserved, keyClass, options, access, security, &made,
                                            disposition);
        });
        if (status == ERROR_SUCCESS) {
            // The new key joins the script's list, where tests can look for it, and is marked as
            // laid down so that LayDownKeys does not create it again.
            registryKeys.insert(path);
            keysLaidDown_.insert(path);
            *result = NewKey(path, made);
        }
    }
    calls[at].text += " -> " + Dec(static_cast<std::uint32_t>(status));
    if (status == ERROR_SUCCESS) calls[at].text += " [" + Key(*result) + "]";
    return status;
}

LONG FakePlatform::RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type,
                                  const BYTE* data, DWORD dataSize) {
    // Data is shown byte by byte, so a test can compare the exact value: a DWORD of 1 reads {01 00
    // 00 00}. Null data gives {}.
    std::string bytes = "{";
    for (DWORD i = 0; data != nullptr && i < dataSize; ++i) {
        // Two digits and the terminator fit, as a byte never needs more.
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%02x", data[i]);
        bytes += (i == 0 ? "" : " ") + std::string(hex);
    }
    bytes += "}";
    const std::size_t at = calls.size();
    Record("RegSetValueExW", "RegSetValueExW(" + Key(key) + ", " + Text(valueName) + ", " +
                                 Dec(reserved) + ", " + Dec(type) + ", " + bytes + ", " +
                                 Dec(dataSize) + ")");
    LONG status = ERROR_INVALID_HANDLE;
    const auto open = keys_.find(key);
    if (open == keys_.end()) {
        Fault("RegSetValueExW on " + Key(key) + ", which is not open");
    } else {
        status = Forwarded(
            [&] { return target().RegSetValueExW(open->second.boards, valueName, reserved, type, data, dataSize); });
        if (status == ERROR_SUCCESS) {
            // Filed under the key's path and the value's name, so a test can look it up after the
            // key is closed. Setting a value again replaces it, and a null name is filed as an
            // empty one.
            registryValues[{open->second.path, valueName == nullptr ? u"" : valueName}] =
                RegistryValue{type, std::vector<std::uint8_t>(data, data + dataSize)};
        }
    }
    calls[at].text += " -> " + Dec(static_cast<std::uint32_t>(status));
    return status;
}

LONG FakePlatform::RegCloseKey(HKEY key) {
    const std::size_t at = calls.size();
    Record("RegCloseKey", "RegCloseKey(" + Key(key) + ")");
    LONG status = ERROR_INVALID_HANDLE;
    // Only keys the fake gave out are found here, so closing the predefined HKEY_CURRENT_USER is a
    // fault too.
    const auto open = keys_.find(key);
    if (open == keys_.end()) {
        Fault("RegCloseKey on " + Key(key) + ", which is not open");
    } else {
        status = Forwarded([&] { return target().RegCloseKey(open->second.boards); });
        keys_.erase(open);
    }
    calls[at].text += " -> " + Dec(static_cast<std::uint32_t>(status));
    return status;
}

// ---- The process, the allocator, the address space ---------------------------------

char16_t* FakePlatform::GetCommandLineW() {
    Record("GetCommandLineW", "GetCommandLineW() -> \"" + Utf8(CommandLine()) + "\"");
    // The caller gets the board's own buffer and not a copy.
    return target().GetCommandLineW();
}

void FakePlatform::Sleep(DWORD milliseconds) {
    Record("Sleep", "Sleep(" + Dec(milliseconds) + ")");
    // Nothing waits: the time is only noted, so tests of long pauses run at full speed.
    sleeps.push_back(milliseconds);
}

void FakePlatform::WriteConsole(std::u16string_view text) {
    Record("WriteConsole", "WriteConsole(\"" + Utf8(text) + "\")");
    console += text;
}

void* FakePlatform::Allocate(std::size_t bytes) {
    // Counted from 1, the failed one included, so failAllocation = 3 fails the third request and
    // no other. A test can step through the numbers to fail each allocation in turn.
    const int number = ++allocations_;
    if (number == failAllocation) {
        Record("Allocate", "Allocate(" + Dec(bytes) + ") -> null #" + Dec(number));
        return nullptr;
    }
    // malloc may return null for 0 bytes, which the caller would take for a failure, so at least
    // one byte is asked for.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    // The host running out of memory is thrown, so it cannot be mistaken for the scripted failure,
    // which returns null.
    if (block == nullptr) throw std::bad_alloc();
    live_[block] = {number, bytes};
    Record("Allocate", "Allocate(" + Dec(bytes) + ") -> #" + Dec(number));
    return block;
}

void FakePlatform::Release(void* block) {
    // The entry goes when a block is released, so a second release of it lands here as well. The
    // block is then reported and not freed, which would corrupt the test's own heap.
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
    // Mapped before it is recorded, since the line shows the address. Tests can then match it with
    // the addresses inside a later request.
    const TargetAddress address = target().MapTargetBuffer(buffer, bytes);
    Record("MapTargetBuffer", "MapTargetBuffer(" + Dec(bytes) + ") -> " + Address(address));
    return address;
}

void FakePlatform::UnmapTargetBuffer(TargetAddress address) {
    Record("UnmapTargetBuffer", "UnmapTargetBuffer(" + Address(address) + ")");
    // Asked for 0 bytes, so the answer depends only on whether the address is mapped. It has to
    // come before the unmapping, after which no address would resolve.
    if (board.platform().targetAddresses().Resolve(address, 0) == nullptr) {
        Fault("UnmapTargetBuffer of " + Address(address) + ", which is not mapped");
    }
    target().UnmapTargetBuffer(address);
}

}  // namespace splash::testing
