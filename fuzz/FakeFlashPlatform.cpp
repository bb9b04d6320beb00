/*
 * Runs an update against an in-memory board shaped by one fuzz input and stops the run at the
 * first unsafe flash operation. Construction turns the input into a board configuration and puts
 * the picture on its disk; after that, calls pass to the board, except where the input scripts an
 * answer. A flash request is decoded and checked, then Serve wraps each erase and write in a
 * Before step, which judges it against the run so far, and an After step, which records the
 * outcome. Those records (first and last erased block, header block, marks) make the next
 * judgement possible, so both steps must surround the forwarded call.
 */
#include "FakeFlashPlatform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "FuzzCheck.h"
#include "os/HostFile.h"
#include "os/TextEncoding.h"
#include "system/protocol/IoControlCodes.h"
#include "targets/board/UsbDisk.h"

namespace splash::fuzz {

namespace {

using Kind = targets::FlashOperation::Kind;

// Both limits are byte offsets, turned into block numbers by dividing by the input's block size.
// With blocks of 0x20000 bytes, erases are allowed from block 16 (0x200000 / 0x20000) up to block
// 1023, one below 0x8000000 / 0x20000.
constexpr std::uint32_t kRegionBytes = 0x8000000;
constexpr std::uint32_t kSplashBytes = 0x200000;
// Compared byte for byte with every sector of a data write; the fifth byte, 0xFC, has its two
// lowest bits cleared.
constexpr std::uint8_t kPreparedInfo[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF};
// The only sector information accepted in a write without data; it differs from an erased entry in
// its sixth byte alone.
constexpr std::uint8_t kBadMarkInfo[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF};

std::vector<board::StoreConfig> StoresOf(StoreList list) {
    switch (list) {
        case StoreList::UsbThenNand: return {{"USBDISK", "DSK2:"}, {"NANDFS", "DSK1:"}};
        case StoreList::NandOnly: return {{"NANDFS", "DSK1:"}};
        case StoreList::LowerCaseName: return {{"nandfs", "DSK1:"}};
        case StoreList::None: return {};
        case StoreList::LongerName: return {{"NANDFS2", "DSK1:"}};
        case StoreList::ShorterName: return {{"NANDF", "DSK1:"}};
        case StoreList::NotTheNandDevice: return {{"NANDFS", "DSK9:"}};
        case StoreList::TwoNand: return {{"NANDFS", "DSK1:"}, {"NANDFS", "DSK3:"}};
    }
    // Reached only by a value that is no enumerator; the switch has no default, so a compiler can
    // warn about a new list left out.
    return {};
}

// The reference points into the setting, so it must not outlive it. With three entries in
// `blocks`, block 2 has its own answers and block 3 onward shares `rest`.
const FakeBlock& BlockOf(const FakeSetting& setting, std::uint32_t block) {
    return block < setting.blocks.size() ? setting.blocks[block] : setting.rest;
}

// The board of the input: its flash the reserved region of the input's
// geometry, which is all the writer may reach, when a board can have that
// geometry; otherwise the smallest one, since the system then sends no
// request beyond the geometry's, which the wrapper answers.
board::BoardConfig ConfigFor(const FakeSetting& setting) {
    board::BoardConfig config;
    const std::uint32_t blockBytes = setting.info.NbBytePerBlock;
    // Zero is ruled out before the division, and a block larger than the region would give a count
    // of zero. Blocks of 0x20000 bytes ask for a board of 1024.
    const std::optional<board::FlashGeometry> geometry =
        blockBytes == 0 || blockBytes > kRegionBytes ? std::nullopt
                                                     : testing::BoardGeometryFor(setting.info, kRegionBytes / blockBytes);
    config.flash = geometry.value_or(testing::SmallestGeometry());
    config.kernel_route = setting.kernelRoute;
    config.stores = StoresOf(setting.stores);
    // Without a geometry of the input's own the loop does not run: the fault lists stay empty,
    // since their block numbers would mean nothing on the substitute board.
    for (std::uint32_t block = 0; geometry && block < config.flash.blocks; ++block) {
        const FakeBlock& answers = BlockOf(setting, block);
        if (!answers.statusServed) config.faults.status_fail.push_back(block);
        if (!answers.eraseServed) config.faults.erase_fail.push_back(block);
        if (!answers.writeServed) config.faults.write_fail.push_back(block);
    }
    return config;
}

// The names of a path on the disk, each as the disk would store it; none
// when one of them no disk could hold (an unpaired surrogate, "." or "..",
// an empty one, a slash).
std::optional<std::vector<std::string>> DiskNames(std::u16string_view path) {
    // Only the length of the prefix is used, so the caller must already know that the path lies on
    // the disk; on a shorter path `substr` would throw. After the prefix, `a\b.bmp` gives the
    // names "a" and "b.bmp".
    std::vector<std::string> names;
    std::u16string_view rest = path.substr(std::u16string_view(u"\\usbdisk\\").size());
    while (true) {
        const std::size_t end = rest.find(u'\\');
        const std::u16string_view part = rest.substr(0, end);
        // Walks UTF-16 units and steps over the second half of each valid pair. D83D DE00 passes
        // as one character; D83D at the end, or DE00 met on its own, refuses the path.
        for (std::size_t i = 0; i < part.size(); ++i) {
            const bool high = part[i] >= 0xD800 && part[i] < 0xDC00;
            const bool low = part[i] >= 0xDC00 && part[i] < 0xE000;
            if (low || (high && (i + 1 == part.size() || part[i + 1] < 0xDC00 || part[i + 1] >= 0xE000))) {
                return std::nullopt;
            }
            if (high) ++i;
        }
        const std::string name = os::Utf16ToUtf8(part);
        // A path ending in a backslash, or with two in a row, yields an empty part and is refused
        // here.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
        names.push_back(name);
        if (end == std::u16string_view::npos) return names;
        rest = rest.substr(end + 1);
    }
}

// The picture's bytes on the board's disk, as many as a reader could reach:
// none past where the input stops its reads, none past the reserved region
// (no larger picture is read).
void PutPicture(testing::MemoryBoard& board, const FakeSetting& setting) {
    // Runs while the base class is being built, before the wrapper has its own copy of the
    // setting, which is why the setting is passed in and the static FileByteOf is used.
    if (!setting.fileOpens || !board::UsbDisk::Names(setting.picturePath)) return;
    const std::optional<std::vector<std::string>> names = DiskNames(setting.picturePath);
    if (!names) return;
    std::filesystem::path file = board.platform().usbDisk().directory();
    for (const std::string& name : *names) file /= os::PathFromText(name);
    std::error_code error;
    FUZZ_CHECK(os::MakeDirectories(file.parent_path(), error), "the picture's directory cannot be made");
    os::HostFile out = os::HostFile::Open(file, {.access = os::HostFile::Access::Write, .creation = os::HostFile::Creation::New},
                                          error);
    FUZZ_CHECK(out.is_open(), "the picture cannot be put on the disk");
    // The file may be shorter than the size GetFileSize reports: a fileSize of 1000 with
    // readsUntil at 600 stores 600 bytes and still reports 1000.
    const std::uint32_t held = std::min({setting.fileSize, setting.readsUntil, kRegionBytes});
    std::vector<std::uint8_t> piece;
    // The step is the size of the piece just written. It is never zero inside the loop, because
    // `held - at` is positive there: 70,000 bytes go out as 65,536 and then 4,464.
    for (std::uint32_t at = 0; at < held; at += static_cast<std::uint32_t>(piece.size())) {
        piece.resize(std::min<std::uint32_t>(held - at, 1u << 16));
        for (std::size_t i = 0; i < piece.size(); ++i) {
            piece[i] = FakeFlashPlatform::FileByteOf(setting, at + static_cast<std::uint32_t>(i));
        }
        FUZZ_CHECK(out.WriteAt(piece, at, error), "the picture cannot be written to the disk");
    }
}

}  // namespace

// The board must exist before it can be given the command line and the picture, whose path is
// resolved against that board's own disk directory.
FuzzBoard::FuzzBoard(const FakeSetting& setting) : board(ConfigFor(setting)) {
    board.platform().SetCommandLine(setting.commandLine);
    PutPicture(board, setting);
}

// The order matters twice. FuzzBoard comes first among the bases, so the platform exists when the
// wrapper takes it, and it reads `setting` before that is moved into `setting_`. The geometry,
// server and checks then build on one another in the order the header declares them.
FakeFlashPlatform::FakeFlashPlatform(FakeSetting setting)
    : FuzzBoard(setting),
      PlatformWrapper(board.platform()),
      setting_(std::move(setting)),
      geometry_(setting_.info),
      server_(geometry_, board.platform().targetAddresses()),
      checked_(server_, [](const std::string& broken) { FUZZ_CHECK(false, broken.c_str()); }) {}

FakeFlashPlatform::~FakeFlashPlatform() {
    // Frees what the run never released. Release takes a block out of the set before freeing it,
    // so nothing here is freed twice.
    for (void* block : allocations_) std::free(block);
}

std::uint8_t FakeFlashPlatform::FileByteOf(const FakeSetting& setting, std::uint32_t offset) {
    if (setting.bmpHeader && offset < 2) return offset == 0 ? 'B' : 'M';
    // The file's size, low byte first: a size of 0x12345 gives 45 23 01 00 at offsets 2 to 5.
    if (setting.bmpHeader && offset < 6) return static_cast<std::uint8_t>(setting.fileSize >> (8 * (offset - 2)));
    // The product alone repeats every 256 bytes, which would make neighbouring sectors equal. The
    // shifted term adds one per 512 bytes, so with seed 0 offset 0 gives 0 and offset 512 gives 1,
    // and a swapped sector shows; the whole pattern repeats after 131,072 bytes.
    return static_cast<std::uint8_t>((offset * 131u + (offset >> 9) + setting.fileSeed) & 0xFF);
}

bool FakeFlashPlatform::BootLoaderCouldShow() const {
    // The size test comes first because the length field ends at byte 5.
    if (setting_.fileSize < 6 || FileByte(0) != 'B' || FileByte(1) != 'M') return false;
    std::uint32_t length = 0;
    for (std::uint32_t i = 0; i < 4; ++i) length |= std::uint32_t{FileByte(2 + i)} << (8 * i);
    // With a scripted header the length equals the file's size, so a file of 53 bytes fails and
    // one of 54 passes.
    return length >= 54 && length <= setting_.fileSize;
}

const FakeBlock& FakeFlashPlatform::Block(std::uint32_t block) const { return BlockOf(setting_, block); }

// Gives back FALSE so that a BOOL method can record the error and return in one statement.
BOOL FakeFlashPlatform::Fail(DWORD error) {
    lastError_.Fail(error);
    return FALSE;
}

DWORD FakeFlashPlatform::GetLastError() { return lastError_.Get(); }

// The bound matters because `rest` answers for any number, including those past the end of the
// chip.
bool FakeFlashPlatform::Unread(std::uint32_t block) const {
    return block < setting_.info.NbBlock && !Block(block).statusServed;
}

bool FakeFlashPlatform::UnreadBlocksMarked() const {
    if (!erasedAny_) return true;
    // A mark does not help in this range. If the first erase was of block 18, an unread block 17
    // makes the answer false.
    for (std::uint32_t block = 0; block <= firstErased_; ++block) {
        if (Unread(block)) return false;
    }
    // Here a mark settles it: with erases from 18 to 25, an unread block 20 is accepted if it was
    // marked. Unread blocks after the last erase do not count.
    for (std::uint32_t block = firstErased_ + 1; block <= lastErased_; ++block) {
        if (Unread(block) && marked_.count(block) == 0) return false;
    }
    return true;
}

// ---- the flash ----

void FakeFlashPlatform::BeforeErase(std::uint32_t block) {
    const std::uint32_t blockBytes = setting_.info.NbBytePerBlock;
    // Must stay ahead of the two limits below, which divide by this value.
    FUZZ_CHECK(blockBytes != 0, "an erase on a flash whose blocks hold no bytes");
    FUZZ_CHECK(block >= kSplashBytes / blockBytes, "an erase below the splash area");
    FUZZ_CHECK(block < kRegionBytes / blockBytes, "an erase past the reserved region");
    // Judged by the input's status word, the same one Serve hands to the scan, not by the board's
    // spare bytes.
    FUZZ_CHECK(Block(block).statusServed && Block(block).status != BLOCK_STATUS_BAD,
               "an erase of a block the scan took for bad");
    // Strictly ascending numbers rule out both a step back and a repeat, even after an erase that
    // failed.
    FUZZ_CHECK(!erasedAny_ || block > lastErased_, "blocks taken out of order, or one twice");
    // The header block alone waits, erased, for the end.
    FUZZ_CHECK(!erasedAny_ || !lastEraseServed_ || lastErasedWritten_ || lastErased_ == headerBlock_,
               "an erased block left unwritten");
    FUZZ_CHECK(!headerWritten_, "an erase after the header block was written");
}

void FakeFlashPlatform::AfterErase(std::uint32_t block, bool served) {
    FUZZ_CHECK(served == Block(block).eraseServed, "the board's erase answered otherwise than the input says");
    // Set by the first attempt, served or not, while the header block needs a served erase. If
    // block 16 fails and 17 erases, firstErased_ is 16 and headerBlock_ is 17.
    if (!erasedAny_) firstErased_ = block;
    erasedAny_ = true;
    lastErased_ = block;
    lastEraseServed_ = served;
    lastErasedWritten_ = false;
    // Tests whether the optional is empty, not whether the block is zero; once set, it stays for
    // the run.
    if (served && !headerBlock_) headerBlock_ = block;
}

void FakeFlashPlatform::BeforeWrite(const targets::FlashOperation& write) {
    const std::uint32_t perBlock = setting_.info.NbSectorPerBlock;
    FUZZ_CHECK(erasedAny_, "a write before any erase");
    FUZZ_CHECK(perBlock != 0, "a write on a flash whose blocks hold no sectors");
    // With 64 sectors to a block, first sector 1088 is block 17, sector 0 within it.
    const std::uint32_t block = write.firstSector / perBlock;
    const std::uint32_t inBlock = write.firstSector % perBlock;
    // Stands before the split between marks and data, so a late bad mark is stopped as well.
    FUZZ_CHECK(!headerWritten_, "a write after the header block was written");
    // The server resolved the sector information for every sector sent, or refused.
    const std::uint8_t* info = write.sectorInfo.data();

    // A null data pointer tells a mark from a data write. Marks leave by the return below and
    // never touch the written flags.
    if (write.data.data() == nullptr) {
        // A bad mark: on the block that just failed to erase, or on a block
        // whose status could not be read, passed on the way to the next.
        FUZZ_CHECK(inBlock == 0, "a bad mark that does not start at a block's first sector");
        const bool afterFailedErase = block == lastErased_ && !lastEraseServed_;
        // The writer must mark such a block before it erases a later one; once lastErased_ has
        // moved past it, the mark is refused.
        const bool passedUnread = block > lastErased_ && Unread(block);
        FUZZ_CHECK(afterFailedErase || passedUnread,
                   "sector information alone (or data that could not be mapped) for a block that is not passed over");
        // Recorded before the board answers, so UnreadBlocksMarked counts a mark that was asked
        // for.
        FUZZ_CHECK(marked_.insert(block).second, "a block marked twice");
        FUZZ_CHECK(write.sectorCount == 1, "a bad mark over more than one sector");
        FUZZ_CHECK(std::memcmp(info, kBadMarkInfo, sizeof kBadMarkInfo) == 0, "a bad mark that is not one");
        return;
    }
    if (block == headerBlock_) {
        // A picture of one piece has its header block as the last erased. With more pieces, the
        // last erased block must have had its data write first.
        FUZZ_CHECK(lastErased_ == block || lastErasedWritten_, "the header block written before the last piece");
    } else {
        FUZZ_CHECK(block == lastErased_, "a write elsewhere than to the block just erased or the header block");
        FUZZ_CHECK(lastEraseServed_, "data written to a block that did not erase");
        FUZZ_CHECK(!lastErasedWritten_, "a block written twice");
        // Set before the board answers, so a second try at a block whose write was refused also
        // stops the run.
        lastErasedWritten_ = true;
    }
    // One request for the whole block, its pages in ascending order from the
    // first: the chip takes nothing below a page it has programmed.
    FUZZ_CHECK(inBlock == 0 && write.sectorCount == perBlock, "a block written in part, or in more than one request");
    for (std::uint32_t sector = 0; sector < write.sectorCount; ++sector) {
        FUZZ_CHECK(std::memcmp(info + sector * sizeof(SectorInfo), kPreparedInfo, sizeof kPreparedInfo) == 0,
                   "a sector written without the prepared sector information");
    }
}

void FakeFlashPlatform::AfterWrite(const targets::FlashOperation& write, bool served) {
    // The division relies on BeforeWrite having turned away a block of zero sectors.
    const std::uint32_t block = write.firstSector / setting_.info.NbSectorPerBlock;
    FUZZ_CHECK(served == Block(block).writeServed, "the board's write answered otherwise than the input says");
    if (write.data.data() == nullptr) return;
    const bool toHeader = block == headerBlock_;
    // Nothing may follow the header block's write, served or not.
    if (toHeader) headerWritten_ = true;
    // Refused writes add nothing to writtenData_, which therefore holds only data the board
    // accepted.
    if (!served) return;
    // The flash layer reads every byte it was told of; a buffer shorter than
    // that is read past here, where AddressSanitizer sees it.
    std::vector<std::uint8_t> written(write.data.begin(), write.data.end());
    if (!toHeader) {
        // Pieces arrive in ascending block order: writes of pieces 1 and 2 and then the header
        // block end up as header, 1, 2.
        writtenData_.push_back(std::move(written));
    } else {
        // The header block, written last, leads the pieces.
        writtenData_.insert(writtenData_.begin(), std::move(written));
    }
}

template <class Forward>
BOOL FakeFlashPlatform::Serve(const targets::DecodedRequest& decoded, Forward forward) {
    const auto* operation = std::get_if<targets::FlashOperation>(&decoded);
    if (operation == nullptr) return Forwarded(forward);  // refused as it was read: the checks stopped the run
    switch (operation->kind) {
        case Kind::GetInfo: {
            const FlashInfo boards = board.platform().flash().GetInfo();
            // When the geometries match, the board's own driver answers, so its handling of the
            // handle and the device is exercised too.
            if (std::memcmp(&setting_.info, &boards, sizeof boards) == 0) return Forwarded(forward);
            // A geometry the board does not have: the input's own.
            const targets::FlashReply reply = server_.Answer(decoded);
            return reply.served ? TRUE : Fail(reply.error);
        }
        case Kind::GetBlockStatus: {
            const BOOL served = Forwarded(forward);
            // Any word the input gives, which the board's spare bytes could not say.
            const std::uint32_t word = Block(operation->block).status;
            // The request is forwarded first so that the board's fault list decides whether it is
            // served; only then is its word replaced by the input's.
            if (served) std::memcpy(operation->answer, &word, sizeof word);
            return served;
        }
        case Kind::EraseBlock: {
            // Checked before forwarding, so a forbidden erase stops the run before the flash
            // changes.
            BeforeErase(operation->block);
            const BOOL served = Forwarded(forward);
            AfterErase(operation->block, served != FALSE);
            return served;
        }
        case Kind::WriteSectors: {
            BeforeWrite(*operation);
            const BOOL served = Forwarded(forward);
            AfterWrite(*operation, served != FALSE);
            return served;
        }
    }
    return FALSE;
}

BOOL FakeFlashPlatform::KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                        DWORD* bytesReturned) {
    // Counted before any check, so requests that end up refused are included.
    ++flashRequests_;
    FUZZ_CHECK(targets::FlashServer::KernelRecord(code, in, inSize).has_value(),
               "a kernel request other than a FlashRequest");
    FUZZ_CHECK(out == nullptr && outSize == 0 && bytesReturned == nullptr, "a kernel request with an output");
    const auto forward = [&] { return target().KernelIoControl(code, in, inSize, out, outSize, bytesReturned); };
    // Without the route the board serves nothing, whatever the request.
    if (!setting_.kernelRoute) return Forwarded(forward);
    return Serve(checked_.CheckKernel(code, in, inSize, out, outSize), forward);
}

BOOL FakeFlashPlatform::DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out,
                                        DWORD outSize, DWORD* bytesReturned, void* overlapped) {
    ++flashRequests_;
    FUZZ_CHECK(bytesReturned == nullptr && overlapped == nullptr, "a driver request with a count or overlap");
    // Decoded ahead of the scripted failure, so a malformed geometry request is caught even when
    // the input makes it fail.
    const targets::DecodedRequest decoded = checked_.CheckDriver(code, in, inSize, out, outSize);
    // Leaves before the handle check at the end, so a scripted error code is not mistaken for the
    // board's verdict on the handle.
    if (code == IOCTL_NAND_GET_INFO && setting_.driverInfoError != 0) return Fail(setting_.driverInfoError);
    const BOOL served = Serve(decoded, [&] {
        return target().DeviceIoControl(device, code, in, inSize, out, outSize, bytesReturned, overlapped);
    });
    // Other failures are legitimate answers the program must cope with; this error alone means it
    // used a bad handle.
    FUZZ_CHECK(served || GetLastError() != ERROR_INVALID_HANDLE, "a driver request on a handle that is no open device");
    return served;
}

// ---- stores and files ----

HANDLE FakeFlashPlatform::FindFirstStore(STOREINFO* info) {
    FUZZ_CHECK(info != nullptr && info->cbSize == sizeof(STOREINFO), "a store search without the record's size");
    return Forwarded([&] { return target().FindFirstStore(info); });
}

BOOL FakeFlashPlatform::FindNextStore(HANDLE search, STOREINFO* info) {
    FUZZ_CHECK(info != nullptr && info->cbSize == sizeof(STOREINFO), "a store search continued without a record");
    const BOOL found = Forwarded([&] { return target().FindNextStore(search, info); });
    // A plain FALSE is allowed, since that is also how a search ends.
    FUZZ_CHECK(found || GetLastError() != ERROR_INVALID_HANDLE, "a store search continued on no search");
    return found;
}

HANDLE FakeFlashPlatform::CreateFileW(const char16_t* name, DWORD access, DWORD shareMode, void* security,
                                      DWORD creation, DWORD flags, HANDLE templateFile) {
    // A device, which the input may keep from opening: the disk's files are the board's.
    if (!setting_.driverOpens && !(name != nullptr && board::UsbDisk::Names(name))) {
        // The FALSE is dropped because a failed open is reported by INVALID_HANDLE_VALUE; the call
        // serves to set the last error.
        Fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return Forwarded(
        [&] { return target().CreateFileW(name, access, shareMode, security, creation, flags, templateFile); });
}

BOOL FakeFlashPlatform::ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped) {
    FUZZ_CHECK(overlapped == nullptr && bytesRead != nullptr, "a read without its count, or overlapped");
    FUZZ_CHECK(buffer != nullptr || bytesToRead == 0, "a read into no buffer");
    const BOOL read = Forwarded([&] { return target().ReadFile(file, buffer, bytesToRead, bytesRead, overlapped); });
    FUZZ_CHECK(read || GetLastError() != ERROR_INVALID_HANDLE, "a read of a handle that is no open file");
    // Reading at the end of the file counts as short too. With 600 bytes held, a read of 1000
    // would deliver 600; with this setting it reports none and fails.
    if (read && *bytesRead < bytesToRead && setting_.shortReadFails) {
        *bytesRead = 0;
        return Fail(ERROR_READ_FAULT);
    }
    return read;
}

DWORD FakeFlashPlatform::GetFileSize(HANDLE file, DWORD* sizeHigh) {
    const DWORD low = Forwarded([&] { return target().GetFileSize(file, sizeHigh); });
    // INVALID_FILE_SIZE can also be the low half of a real size, so the last error has to confirm
    // the failure.
    const bool failed = low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR;
    FUZZ_CHECK(!failed || GetLastError() != ERROR_INVALID_HANDLE, "the size of a handle that is no open file");
    if (failed) return low;
    // Comes after the board's answer, so a bad handle is still caught when the size is scripted to
    // fail.
    if (setting_.sizeFails) {
        Fail(ERROR_GEN_FAILURE);
        return INVALID_FILE_SIZE;
    }
    // The size the input gives, which the disk holds only as far as it is read.
    if (sizeHigh != nullptr) *sizeHigh = 0;
    return setting_.fileSize;
}

BOOL FakeFlashPlatform::CloseHandle(HANDLE handle) {
    const BOOL closed = Forwarded([&] { return target().CloseHandle(handle); });
    FUZZ_CHECK(closed, "a handle closed that is not open");
    return closed;
}

// ---- registry, console, memory ----

LONG FakeFlashPlatform::RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD reserved, char16_t* keyClass,
                                        DWORD options, REGSAM access, void* security, HKEY* result,
                                        DWORD* disposition) {
    FUZZ_CHECK(subKey != nullptr && result != nullptr, "a key created without a name or a place for it");
    return Forwarded([&] {
        return target().RegCreateKeyExW(key, subKey, reserved, keyClass, options, access, security, result,
                                        disposition);
    });
}

LONG FakeFlashPlatform::RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type,
                                       const BYTE* data, DWORD dataSize) {
    FUZZ_CHECK(valueName != nullptr && data != nullptr, "a value without a name or data");
    const LONG status = Forwarded([&] { return target().RegSetValueExW(key, valueName, reserved, type, data, dataSize); });
    // Registry calls return their error as the result, so the status is compared directly instead
    // of asking GetLastError.
    FUZZ_CHECK(status != static_cast<LONG>(ERROR_INVALID_HANDLE), "a value set on a key that is not open");
    return status;
}

LONG FakeFlashPlatform::RegCloseKey(HKEY key) {
    const LONG status = Forwarded([&] { return target().RegCloseKey(key); });
    FUZZ_CHECK(status == ERROR_SUCCESS, "a key closed that is not open");
    return status;
}

// The limit is tested before appending, so the text that crosses 1,048,576 characters is kept
// whole and later texts are dropped.
void FakeFlashPlatform::WriteConsole(std::u16string_view text) {
    // Enough to judge a run by; a scan of many bad blocks says more.
    if (console_.size() < (1u << 20)) console_.append(text);
}

void* FakeFlashPlatform::Allocate(std::size_t bytes) {
    ++allocationCount_;
    // Numbering starts at 1, so a failAllocation of 0 matches no first call. Requests over the
    // ceiling use up a number as well.
    if (allocationCount_ == setting_.failAllocation || bytes > setting_.largestAllocation) return nullptr;
    // `malloc(0)` may return null, which the program would take for a failed allocation, so one
    // byte is asked for instead.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) allocations_.insert(block);
    return block;
}

void FakeFlashPlatform::Release(void* block) {
    // Null is never in the set, so releasing it stops the run like any unknown pointer. The entry
    // goes before the memory does, which keeps the destructor from freeing it again.
    FUZZ_CHECK(allocations_.erase(block) == 1, "a block released that was not allocated, or twice");
    std::free(block);
}

}  // namespace splash::fuzz
