#include <cstdint>
#include <cstring>

#include "system/flash/FlashMedia.h"
#include "system/platform/LogMessages.h"
#include "system/splash/SplashUpdate.h"

namespace splash {

namespace {

// Marks every block written with it reserved and read-only; no bad-block mark.
void PrepareSectorInfo(SectorInfo* records, std::uint32_t count) {
    std::memset(records, 0xFF, std::size_t{count} * sizeof(SectorInfo));
    for (std::uint32_t i = 0; i < count; ++i) {
        records[i].OemReserved &= static_cast<std::uint8_t>(~OEM_FLAG_READONLY);
        records[i].OemReserved &= static_cast<std::uint8_t>(~OEM_FLAG_RESERVED);
    }
}

// Allocates `bytes` for `buffer`, a size past 32 bits counting as a failed
// allocation; a failure is logged with `failure`.
template <typename T>
bool AllocateFor(UpdateContext& ctx, T*& buffer, std::uint64_t bytes, const char16_t* failure) {
    if (bytes <= UINT32_MAX) buffer = static_cast<T*>(ctx.TargetPlatform().Allocate(static_cast<std::size_t>(bytes)));
    if (buffer != nullptr) return true;
    ctx.LogPrintf(failure);
    return false;
}

int Fail(UpdateContext& ctx) {
    ReleaseNandBuffers(ctx);
    return 0;
}

}  // namespace

int Nand_Init(UpdateContext& ctx) {
    NandContext& nand = ctx.Nand();

    if (nand.Initialized) {
        ctx.LogPrintf(kInitAlready);
        return 1;
    }

    const int result = FMD_GetInfo(ctx, nand.NandFlashInfoPtr);
    if (result == 0) {
        ctx.LogPrintf(kInitNoFlashInfo);
        return Fail(ctx);
    }
    const FlashInfo& info = *nand.NandFlashInfoPtr;
    ctx.LogPrintf(kInitBytesPerSector, info.NbBytePerSector);
    ctx.LogPrintf(kInitSectorsPerBlock, info.NbSectorPerBlock);
    ctx.LogPrintf(kInitBytesPerBlock, info.NbBytePerBlock);
    ctx.LogPrintf(kInitBlockCount, info.NbBlock);

    // Blocks of no bytes or no sectors give no reserved region to divide.
    if (info.NbBytePerBlock == 0 || info.NbSectorPerBlock == 0) {
        ctx.LogPrintf(kInitEmptyBlocks);
        return Fail(ctx);
    }
    // A block goes to the flash as NbSectorPerBlock sectors of NbBytePerSector
    // bytes, taken from a buffer of NbBytePerBlock: were the buffer smaller,
    // the flash layer would read past it; were it larger, every block would
    // silently lose the tail of its piece.
    if (std::uint64_t{info.NbSectorPerBlock} * info.NbBytePerSector != info.NbBytePerBlock) {
        ctx.LogPrintf(kInitBlockSizeMismatch);
        return Fail(ctx);
    }

    if (!AllocateFor(ctx, nand.BlockDataBuffer, info.NbBytePerBlock,
                     kInitBlockBufferFailed) ||
        !AllocateFor(ctx, nand.SectorInfoBuffer, std::uint64_t{info.NbSectorPerBlock} * sizeof(SectorInfo),
                     kInitSectorInfoBufferFailed)) {
        return Fail(ctx);
    }
    PrepareSectorInfo(nand.SectorInfoBuffer, info.NbSectorPerBlock);

    nand.ReservedBlockCount = RESERVED_REGION_BYTES / info.NbBytePerBlock;
    if (!AllocateFor(ctx, nand.ReservedBlockStatus, std::uint64_t{nand.ReservedBlockCount} * sizeof(std::uint32_t),
                     kInitStatusBufferFailed) ||
        !AllocateFor(ctx, nand.ReservedBlockUnread, nand.ReservedBlockCount,
                     kInitUnreadTableFailed)) {
        return Fail(ctx);
    }

    std::uint32_t badBlocks = 0;
    for (std::uint32_t block = 0; block < nand.ReservedBlockCount; ++block) {
        BOOL served = FALSE;
        nand.ReservedBlockStatus[block] = FMD_GetBlockStatus(ctx, block, &served);
        // Blocks past the chip's end do not exist: every reader takes them for bad.
        nand.ReservedBlockUnread[block] = !served && block < info.NbBlock ? 1 : 0;
        if (nand.ReservedBlockStatus[block] == BLOCK_STATUS_BAD) {
            ctx.LogPrintf(kInitBadBlock, block);
            ++badBlocks;
        }
    }
    ctx.LogPrintf(kInitReservedBlocks, nand.ReservedBlockCount, badBlocks);
    nand.Initialized = TRUE;
    return result;
}

namespace {

// Releases a buffer of the context, if it holds one, and nulls its pointer at once.
template <typename T>
void ReleaseBuffer(Platform& platform, T*& buffer) {
    if (buffer == nullptr) return;
    platform.Release(buffer);
    buffer = nullptr;
}

}  // namespace

void ReleaseNandBuffers(UpdateContext& ctx) {
    NandContext& nand = ctx.Nand();
    Platform& platform = ctx.TargetPlatform();
    ReleaseBuffer(platform, nand.BlockDataBuffer);
    ReleaseBuffer(platform, nand.SectorInfoBuffer);
    ReleaseBuffer(platform, nand.ReservedBlockStatus);
    ReleaseBuffer(platform, nand.ReservedBlockUnread);
}

}  // namespace splash
