#include <cstdint>
#include <cstring>
#include <optional>

#include "flash/FlashMedia.h"
#include "splash/BlockTable.h"
#include "splash/SplashUpdate.h"

namespace splash {

namespace {

// The one-sector write that marks a block bad, so that the boot loader and
// every later scan step over it.
void MarkBlockBad(UpdateContext& ctx, std::uint32_t block) {
    SectorInfo mark;
    std::memset(&mark, 0xFF, sizeof(mark));
    mark.BadBlock = 0x00;
    FMD_WriteSector(ctx, block * std::uint32_t{ctx.Nand().NandFlashInfo.NbSectorPerBlock},
                    nullptr, &mark, 1);
}

// Writes the pieces of an open file of `size` bytes from `block` on. 1 when
// all were written.
int WritePieces(UpdateContext& ctx, HANDLE file, const char16_t* path, std::uint32_t size,
                std::uint32_t block) {
    NandContext& nand = ctx.Nand();
    Platform& os = ctx.Os();
    const FlashInfo& info = nand.NandFlashInfo;

    std::uint32_t remaining = size;
    for (;;) {
        const std::uint32_t piece = remaining < info.NbBytePerBlock ? remaining : info.NbBytePerBlock;
        DWORD delivered = 0;
        if (!os.ReadFile(file, nand.BlockDataBuffer, piece, &delivered, nullptr) ||
            delivered != piece) {
            ctx.LogPrintf(u"Nand_UpdateSplash: %d left in %s, but only read %d!\n", piece, path,
                          delivered);
            return 0;
        }
        if (delivered < info.NbBytePerBlock) {
            std::memset(nand.BlockDataBuffer + delivered, 0xFF, info.NbBytePerBlock - delivered);
        }

        while (!FMD_EraseBlock(ctx, block)) {
            ctx.LogPrintf(u"Nand_UpdateSplash: erase block[%d] failed!\n", block);
            MarkBlockBad(ctx, block);
            const std::optional<std::uint32_t> next = NextUsableBlock(nand, block);
            if (!next) {
                ctx.LogPrintf(u"Nand_UpdateSplash: no good block for block[%d]!\n", block);
                return 0;
            }
            block = *next;
        }

        if (!FMD_WriteSector(ctx, block * std::uint32_t{info.NbSectorPerBlock},
                             nand.BlockDataBuffer, nand.SectorInfoBuffer, info.NbSectorPerBlock)) {
            ctx.LogPrintf(u"Nand_UpdateSplash: write block[%d] failed!\n", block);
            return 0;
        }

        ctx.LogPrintf(u"#");
        remaining -= piece;
        if (remaining == 0) {
            ctx.LogPrintf(u"\n");
            return 1;
        }

        const std::optional<std::uint32_t> next = NextUsableBlock(nand, block);
        if (!next) {
            ctx.LogPrintf(u"Nand_UpdateSplash: no good block for block[%d]!\n", block);
            return 0;
        }
        block = *next;
    }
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
    return WritePieces(ctx, file, path, static_cast<std::uint32_t>(size), start);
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
