#include <cstdint>
#include <cstring>
#include <optional>

#include "flash/FlashMedia.h"
#include "splash/BlockTable.h"
#include "splash/SplashUpdate.h"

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
    ctx.LogPrintf(u"Nand_UpdateSplash: mark block[%d] as bad failed!\n", block);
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
    ctx.LogPrintf(u"Nand_UpdateSplash: no good block for block[%d]!\n", block);
    return false;
}

// Erases `block` or, when it fails to erase, marks it bad and moves on to the
// next usable block that erases. False, with the reason logged, when none does.
bool EraseUsableBlock(UpdateContext& ctx, std::uint32_t& block) {
    while (!FMD_EraseBlock(ctx, block)) {
        ctx.LogPrintf(u"Nand_UpdateSplash: erase block[%d] failed!\n", block);
        if (!MarkBlockBad(ctx, block) || !MoveToNextBlock(ctx, block)) return false;
    }
    return true;
}

// Reads the next `piece` bytes of the file into `buffer`, a block long, and
// fills the rest of the block with 0xFF.
bool ReadPiece(UpdateContext& ctx, HANDLE file, const char16_t* path, std::uint8_t* buffer,
               std::uint32_t piece) {
    const std::uint32_t blockBytes = ctx.Nand().NandFlashInfo.NbBytePerBlock;
    DWORD delivered = 0;
    if (!ctx.Os().ReadFile(file, buffer, piece, &delivered, nullptr) || delivered != piece) {
        ctx.LogPrintf(u"Nand_UpdateSplash: %d left in %s, but only read %d!\n", piece, path,
                      delivered);
        return false;
    }
    if (delivered < blockBytes) std::memset(buffer + delivered, 0xFF, blockBytes - delivered);
    return true;
}

// Writes one erased block whole, every sector with the prepared information.
bool WriteBlock(UpdateContext& ctx, std::uint32_t block, const std::uint8_t* data) {
    const NandContext& nand = ctx.Nand();
    const std::uint16_t sectors = nand.NandFlashInfo.NbSectorPerBlock;
    if (!FMD_WriteSector(ctx, block * std::uint32_t{sectors}, data, nand.SectorInfoBuffer, sectors)) {
        ctx.LogPrintf(u"Nand_UpdateSplash: write block[%d] failed!\n", block);
        return false;
    }
    ctx.LogPrintf(u"#");
    return true;
}

// Writes the header block, the one that commits the picture: its other
// sectors first, then the first sector, which carries the "BM" by which the
// boot loader finds the picture. Flash is programmed page by page, so a block
// write cut short leaves its first pages written; in this order that is no
// "BM" at all, never the header in front of a half-written block.
bool WriteHeaderBlock(UpdateContext& ctx, std::uint32_t block, const std::uint8_t* data) {
    const NandContext& nand = ctx.Nand();
    const std::uint16_t sectors = nand.NandFlashInfo.NbSectorPerBlock;
    const std::uint32_t first = block * std::uint32_t{sectors};
    const bool rest = sectors == 1 ||
                      FMD_WriteSector(ctx, first + 1, data + nand.NandFlashInfo.NbBytePerSector,
                                      nand.SectorInfoBuffer + 1, sectors - 1u);
    if (!rest || !FMD_WriteSector(ctx, first, data, nand.SectorInfoBuffer, 1)) {
        ctx.LogPrintf(u"Nand_UpdateSplash: write block[%d] failed!\n", block);
        return false;
    }
    ctx.LogPrintf(u"#");
    return true;
}

// Writes the pieces of an open file of `size` bytes from `start` on. 1 when
// all were written.
//
// The first piece carries the BMP header by which the boot loader finds the
// picture. Its block is erased first and written last, with the first piece
// read beforehand into `header`: a write cut short at any moment leaves the
// old picture (nothing erased yet), no picture (no header at the start), or
// the whole new one, never a mix of the two.
int WritePieces(UpdateContext& ctx, HANDLE file, const char16_t* path, std::uint32_t size,
                std::uint32_t start, std::uint8_t* header) {
    NandContext& nand = ctx.Nand();
    const std::uint32_t blockBytes = nand.NandFlashInfo.NbBytePerBlock;

    const std::uint32_t first = size < blockBytes ? size : blockBytes;
    std::uint32_t headerBlock = start;
    if (!ReadPiece(ctx, file, path, header, first) || !EraseUsableBlock(ctx, headerBlock)) return 0;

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

    if (!WriteHeaderBlock(ctx, headerBlock, header)) return 0;
    ctx.LogPrintf(u"\n");
    return 1;
}

// Opens nothing, closes nothing: the caller holds the file.
int WriteOpenFile(UpdateContext& ctx, HANDLE file, const char16_t* path) {
    NandContext& nand = ctx.Nand();
    Platform& os = ctx.Os();

    DWORD sizeHigh = 0;
    const DWORD sizeLow = os.GetFileSize(file, &sizeHigh);
    if (sizeLow == INVALID_FILE_SIZE && os.GetLastError() != NO_ERROR) {
        ctx.LogPrintf(u"Nand_UpdateSplash: can not get size of %s!\n", path);
        return 0;
    }
    const std::uint64_t size = (std::uint64_t{sizeHigh} << 32) | sizeLow;
    ctx.LogPrintf(u"Nand_UpdateSplash: size of %s = %s bytes\n", path, DecimalText(size).data());

    const std::uint32_t logicalStart = SPLASH_OFFSET_BYTES / nand.NandFlashInfo.NbBytePerBlock;
    std::uint32_t start = 0;
    if (!Nand_MapBlock(nand, logicalStart, start)) {
        ctx.LogPrintf(u"Nand_UpdateSplash: can not find a good block for block[%d]!\n",
                      logicalStart);
        return 0;
    }
    // The boot loader maps the start by the bad marks on the flash. A block at
    // or below the start that the scan took for bad only because its status
    // could not be read carries no mark, so the boot loader would count it as
    // good and look for the picture elsewhere than it is written.
    if (const std::optional<std::uint32_t> unread = FirstUnreadBlockUpTo(nand, start)) {
        ctx.LogPrintf(u"Nand_UpdateSplash: status of block[%d] could not be read, the boot loader "
                      u"would not find the picture at block[%d]!\n",
                      *unread, start);
        return 0;
    }

    // What does not fit would be written over whatever follows the splash
    // area, and fail anyway: refuse it before anything is erased.
    const std::uint64_t room =
        std::uint64_t{UsableBlocksFrom(nand, start)} * nand.NandFlashInfo.NbBytePerBlock;
    if (size > room) {
        ctx.LogPrintf(u"Nand_UpdateSplash: size of %s = %s bytes, but only %s bytes are left "
                      u"in the reserved region!\n",
                      path, DecimalText(size).data(), DecimalText(room).data());
        return 0;
    }

    ctx.LogPrintf(u"update->");
    if (size == 0) {
        ctx.LogPrintf(u"\n");
        return 1;
    }
    auto* header = static_cast<std::uint8_t*>(os.Allocate(nand.NandFlashInfo.NbBytePerBlock));
    if (header == nullptr) {
        ctx.LogPrintf(u"Nand_UpdateSplash: allocate header block buffer failed!\r\n");
        return 0;
    }
    const int result = WritePieces(ctx, file, path, static_cast<std::uint32_t>(size), start, header);
    os.Release(header);
    return result;
}

}  // namespace

int Nand_UpdateSplash(UpdateContext& ctx, const char16_t* path) {
    Platform& os = ctx.Os();
    // Read access is all the writer needs; asking for more would turn away a
    // read-only picture or a write-protected disk.
    const HANDLE file = os.CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS,
                                       NULL_HANDLE);
    if (file == INVALID_HANDLE_VALUE) {
        ctx.LogPrintf(u"Nand_UpdateSplash: Open device file %s failed!\n", path);
        return 0;
    }
    const int result = WriteOpenFile(ctx, file, path);
    os.CloseHandle(file);
    return result;
}

}  // namespace splash
