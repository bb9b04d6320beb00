#include <cstdint>
#include <cstring>
#include <optional>

#include "system/flash/FlashMedia.h"
#include "system/platform/LogMessages.h"
#include "system/splash/BlockTable.h"
#include "system/splash/SplashUpdate.h"

namespace splash {

namespace {

// The one-sector write that marks a block bad, so that the boot loader and
// every later scan step over it. A mark that does not take leaves a block the
// boot loader would read as part of the picture, so it ends the write.
bool MarkBlockBad(UpdateContext& ctx, std::uint32_t block) {
    SectorInfo mark;
    std::memset(&mark, 0xFF, sizeof(mark));
    mark.BadBlock = 0x00;
    if (FMD_WriteSector(ctx, block * std::uint32_t{ctx.Nand().NandFlashInfo.NbSectorPerBlock},
                        nullptr, &mark, 1)) {
        return true;
    }
    ctx.LogPrintf(kMarkBadFailed, block);
    return false;
}

// Moves `block` on to the first usable block after it. A block passed on the
// way only because its status could not be read gets the bad mark first: the
// boot loader judges blocks by their marks and would read it otherwise. False,
// with the reason logged, when no usable block is left or a mark fails.
bool MoveToNextBlock(UpdateContext& ctx, std::uint32_t& block) {
    const NandContext& nand = ctx.Nand();
    for (std::uint64_t next = std::uint64_t{block} + 1; next < nand.ReservedBlockCount; ++next) {
        const auto candidate = static_cast<std::uint32_t>(next);
        if (IsUsableBlock(nand, candidate)) {
            block = candidate;
            return true;
        }
        if (IsUnreadBlock(nand, candidate) && !MarkBlockBad(ctx, candidate)) return false;
    }
    ctx.LogPrintf(kNoGoodBlockAfter, block);
    return false;
}

// Erases `block` or, when it fails to erase, marks it bad and moves on to the
// next usable block that erases. False, with the reason logged, when none does.
bool EraseUsableBlock(UpdateContext& ctx, std::uint32_t& block) {
    while (!FMD_EraseBlock(ctx, block)) {
        ctx.LogPrintf(kEraseBlockFailed, block);
        if (!MarkBlockBad(ctx, block) || !MoveToNextBlock(ctx, block)) return false;
    }
    return true;
}

// Reads the next `piece` bytes of the file into `buffer`, a block long, and
// fills the rest of the block with 0xFF. False, with `delivered` the bytes
// that came, when the read fails or comes short; nothing is logged.
bool ReadPieceQuietly(UpdateContext& ctx, HANDLE file, std::uint8_t* buffer, std::uint32_t piece,
                      DWORD& delivered) {
    const std::uint32_t blockBytes = ctx.Nand().NandFlashInfo.NbBytePerBlock;
    delivered = 0;
    if (!ctx.TargetPlatform().ReadFile(file, buffer, piece, &delivered, nullptr) || delivered != piece) return false;
    if (delivered < blockBytes) std::memset(buffer + delivered, 0xFF, blockBytes - delivered);
    return true;
}

void LogShortRead(UpdateContext& ctx, const char16_t* path, std::uint32_t piece, DWORD delivered) {
    ctx.LogPrintf(kPictureShortRead, piece, path, delivered);
}

// ReadPieceQuietly, with the reason logged.
bool ReadPiece(UpdateContext& ctx, HANDLE file, const char16_t* path, std::uint8_t* buffer,
               std::uint32_t piece) {
    DWORD delivered = 0;
    if (ReadPieceQuietly(ctx, file, buffer, piece, delivered)) return true;
    LogShortRead(ctx, path, piece, delivered);
    return false;
}

// The boot loader finds the picture by the "BM" its first block begins with
// and reads as many bytes as the 32-bit little-endian length after it gives.
// A picture without them would replace the old one with one the screen never
// shows, so it is refused before anything is erased. `header` holds the first
// `held` bytes of a file of `size` bytes (all of it, or a block). False, with
// the reason logged, when the boot loader could not show the picture.
bool BootLoaderCanShow(UpdateContext& ctx, const char16_t* path, const std::uint8_t* header,
                       std::uint32_t held, std::uint32_t size) {
    constexpr std::uint32_t kLengthOffset = 2;
    constexpr std::uint32_t kLengthEnd = kLengthOffset + 4;
    // The file header and the info header: the least a BMP file holds.
    constexpr std::uint32_t kLeastLength = 14 + 40;
    if (held < 2 || header[0] != 'B' || header[1] != 'M') {
        ctx.LogPrintf(kPictureWithoutBm, path);
        return false;
    }
    if (held < kLengthEnd) {
        ctx.LogPrintf(kPictureEndsInHeader, path);
        return false;
    }
    const std::uint32_t length = std::uint32_t{header[kLengthOffset]} |
                                 std::uint32_t{header[kLengthOffset + 1]} << 8 |
                                 std::uint32_t{header[kLengthOffset + 2]} << 16 |
                                 std::uint32_t{header[kLengthOffset + 3]} << 24;
    if (length < kLeastLength) {
        ctx.LogPrintf(kPictureLengthBelowHeader, path, DecimalText(length).data());
        return false;
    }
    if (length > size) {
        ctx.LogPrintf(kPictureLengthBeyondFile, path, DecimalText(length).data(), DecimalText(size).data());
        return false;
    }
    return true;
}

// Writes one erased block whole, every sector with the prepared information.
bool WriteBlock(UpdateContext& ctx, std::uint32_t block, const std::uint8_t* data) {
    const NandContext& nand = ctx.Nand();
    const std::uint16_t sectors = nand.NandFlashInfo.NbSectorPerBlock;
    if (!FMD_WriteSector(ctx, block * std::uint32_t{sectors}, data, nand.SectorInfoBuffer, sectors)) {
        ctx.LogPrintf(kWriteBlockFailed, block);
        return false;
    }
    ctx.LogPrintf(kWriteProgressBlock);
    return true;
}

// Writes the pieces of an open file of `size` bytes from `start` on, its
// first piece (`first` bytes) already read into `header`. 1 when all were
// written.
//
// The first piece carries the BMP header by which the boot loader finds the
// picture. Its block is erased first and written last, in one request as
// every block is: the flash takes a block's pages in ascending order only. A
// write cut short at any moment leaves the old picture (nothing erased yet),
// no picture (no header at the start), the whole new one, or, only while the
// header block itself is being programmed, the new picture with the end of
// its first block still erased.
int WritePieces(UpdateContext& ctx, HANDLE file, const char16_t* path, std::uint32_t size,
                std::uint32_t start, std::uint32_t first, const std::uint8_t* header) {
    NandContext& nand = ctx.Nand();
    const std::uint32_t blockBytes = nand.NandFlashInfo.NbBytePerBlock;

    std::uint32_t headerBlock = start;
    if (!EraseUsableBlock(ctx, headerBlock)) return 0;

    std::uint32_t remaining = size - first;
    std::uint32_t block = headerBlock;
    while (remaining > 0) {
        const std::uint32_t piece = remaining < blockBytes ? remaining : blockBytes;
        if (!MoveToNextBlock(ctx, block) ||
            !ReadPiece(ctx, file, path, nand.BlockDataBuffer, piece) ||
            !EraseUsableBlock(ctx, block) || !WriteBlock(ctx, block, nand.BlockDataBuffer)) {
            return 0;
        }
        remaining -= piece;
    }

    if (!WriteBlock(ctx, headerBlock, header)) return 0;
    ctx.LogPrintf(kWriteProgressEnds);
    return 1;
}

// Reads the first piece, refuses a picture the boot loader could not show,
// then writes. The progress header comes after the refusal, where it always
// stood before the first read's and the header buffer's messages.
int WritePicture(UpdateContext& ctx, HANDLE file, const char16_t* path, std::uint32_t size,
                 std::uint32_t start, std::uint8_t* header) {
    const std::uint32_t blockBytes = ctx.Nand().NandFlashInfo.NbBytePerBlock;
    const std::uint32_t first = size < blockBytes ? size : blockBytes;
    DWORD delivered = 0;
    const bool read = ReadPieceQuietly(ctx, file, header, first, delivered);
    if (read && !BootLoaderCanShow(ctx, path, header, first, size)) return 0;
    ctx.LogPrintf(kWriteProgressStarts);
    if (!read) {
        LogShortRead(ctx, path, first, delivered);
        return 0;
    }
    return WritePieces(ctx, file, path, size, start, first, header);
}

// Opens nothing, closes nothing: the caller holds the file.
int WriteOpenFile(UpdateContext& ctx, HANDLE file, const char16_t* path) {
    NandContext& nand = ctx.Nand();
    Platform& platform = ctx.TargetPlatform();

    DWORD sizeHigh = 0;
    const DWORD sizeLow = platform.GetFileSize(file, &sizeHigh);
    if (sizeLow == INVALID_FILE_SIZE && platform.GetLastError() != NO_ERROR) {
        ctx.LogPrintf(kPictureSizeUnknown, path);
        return 0;
    }
    const std::uint64_t size = (std::uint64_t{sizeHigh} << 32) | sizeLow;
    ctx.LogPrintf(kPictureSize, path, DecimalText(size).data());

    const std::uint32_t logicalStart = SPLASH_OFFSET_BYTES / nand.NandFlashInfo.NbBytePerBlock;
    std::uint32_t start = 0;
    if (!Nand_MapBlock(nand, logicalStart, start)) {
        ctx.LogPrintf(kNoStartBlock, logicalStart);
        return 0;
    }
    // The boot loader maps the start by the bad marks on the flash. A block at
    // or below the start that the scan took for bad only because its status
    // could not be read carries no mark, so the boot loader would count it as
    // good and look for the picture elsewhere than it is written.
    if (const std::optional<std::uint32_t> unread = FirstUnreadBlockUpTo(nand, start)) {
        ctx.LogPrintf(kStartBlockUnread, *unread, start);
        return 0;
    }

    // What does not fit would be written over whatever follows the splash
    // area, and fail anyway: refuse it before anything is erased.
    const std::uint64_t room =
        std::uint64_t{UsableBlocksFrom(nand, start)} * nand.NandFlashInfo.NbBytePerBlock;
    if (size > room) {
        ctx.LogPrintf(kPictureTooLarge, path, DecimalText(size).data(), DecimalText(room).data());
        return 0;
    }

    // An empty file holds no "BM" either: the old picture would stay while
    // the run said it was done. Nothing to read; refused as the others are.
    if (size == 0 && !BootLoaderCanShow(ctx, path, nullptr, 0, 0)) return 0;
    auto* header = static_cast<std::uint8_t*>(platform.Allocate(nand.NandFlashInfo.NbBytePerBlock));
    if (header == nullptr) {
        ctx.LogPrintf(kWriteProgressStarts);
        ctx.LogPrintf(kHeaderBufferFailed);
        return 0;
    }
    const int result = WritePicture(ctx, file, path, static_cast<std::uint32_t>(size), start, header);
    platform.Release(header);
    return result;
}

}  // namespace

int Nand_UpdateSplash(UpdateContext& ctx, const char16_t* path) {
    Platform& platform = ctx.TargetPlatform();
    // Read access is all the writer needs; asking for more would turn away a
    // read-only picture or a write-protected disk.
    const HANDLE file = platform.CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS,
                                       NULL_HANDLE);
    if (file == INVALID_HANDLE_VALUE) {
        ctx.LogPrintf(kPictureOpenFailed, path);
        return 0;
    }
    const int result = WriteOpenFile(ctx, file, path);
    platform.CloseHandle(file);
    return result;
}

}  // namespace splash
