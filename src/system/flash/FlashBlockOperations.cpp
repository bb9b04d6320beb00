// Status, erase and write: one request each, by the route FMD_GetInfo chose.
#include <cstdint>
#include <limits>

#include "system/flash/FlashMedia.h"
#include "system/protocol/IoControlCodes.h"
#include "system/flash/KernelRequest.h"
#include "system/platform/LogMessages.h"
#include "system/platform/TargetMapping.h"

namespace splash {

namespace {

// The geometry, fetched first when no route has been chosen yet.
bool HaveGeometry(UpdateContext& ctx) {
    return ctx.Nand().CachedFlashInfo != nullptr || FMD_GetInfo(ctx, nullptr);
}

std::uint32_t FirstSectorOf(const NandContext& nand, std::uint32_t block) {
    return block * std::uint32_t{nand.CachedFlashInfo->NbSectorPerBlock};
}

// A byte count for a mapping; one that does not fit the host's size_t cannot be mapped.
std::size_t MappedBytes(std::uint64_t bytes) {
    return bytes > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                           : static_cast<std::size_t>(bytes);
}

}  // namespace

std::uint32_t FMD_GetBlockStatus(UpdateContext& ctx, std::uint32_t block, BOOL* served) {
    if (served != nullptr) *served = FALSE;
    if (!HaveGeometry(ctx)) {
        ctx.LogPrintf(kGetBlockStatusNoInfo);
        return BLOCK_STATUS_BAD;
    }
    NandContext& nand = ctx.Nand();
    Platform& platform = ctx.TargetPlatform();

    std::uint32_t status = 0;
    BOOL answered;
    if (nand.DriverHandle != NULL_HANDLE) {
        answered = platform.DeviceIoControl(nand.DriverHandle, IOCTL_NAND_GET_BLOCK_STATUS, &block,
                                      sizeof(block), &status, sizeof(status), nullptr, nullptr);
    } else {
        const TargetMapping statusWord(platform, &status, sizeof(status));
        FlashRequest request{};
        request.Opcode = FLASH_OP_GET_BLOCK_STATUS;
        request.SectorAddr = FirstSectorOf(nand, block);
        request.DataBuffer = statusWord.address();
        answered = SendKernelRequest(platform, request);
    }
    if (served != nullptr) *served = answered;
    return answered ? status : BLOCK_STATUS_BAD;
}

BOOL FMD_EraseBlock(UpdateContext& ctx, std::uint32_t block) {
    if (!HaveGeometry(ctx)) {
        ctx.LogPrintf(kEraseBlockNoInfo);
        return FALSE;
    }
    NandContext& nand = ctx.Nand();
    Platform& platform = ctx.TargetPlatform();

    if (nand.DriverHandle != NULL_HANDLE) {
        return platform.DeviceIoControl(nand.DriverHandle, IOCTL_NAND_ERASE_BLOCK, &block,
                                  sizeof(block), nullptr, 0, nullptr, nullptr);
    }
    FlashRequest request{};
    request.Opcode = FLASH_OP_ERASE_BLOCK;
    request.SectorAddr = FirstSectorOf(nand, block);
    return SendKernelRequest(platform, request);
}

BOOL FMD_WriteSector(UpdateContext& ctx, std::uint32_t startSector, const std::uint8_t* data,
                     const SectorInfo* info, std::uint32_t sectorCount) {
    if (!HaveGeometry(ctx)) {
        ctx.LogPrintf(kWriteSectorNoInfo);
        return FALSE;
    }
    NandContext& nand = ctx.Nand();
    Platform& platform = ctx.TargetPlatform();

    const std::uint64_t dataBytes =
        std::uint64_t{sectorCount} * nand.CachedFlashInfo->NbBytePerSector;
    const std::uint64_t infoBytes = std::uint64_t{sectorCount} * sizeof(SectorInfo);
    const TargetMapping dataBuffer(platform, data, MappedBytes(dataBytes));
    const TargetMapping infoBuffer(platform, info, MappedBytes(infoBytes));

    FlashRequest request{};
    request.Opcode = FLASH_OP_WRITE_SECTOR;
    request.SectorAddr = startSector;
    request.NbSector = sectorCount;
    request.DataBuffer = dataBuffer.address();
    request.AuxBuffer = infoBuffer.address();

    if (nand.DriverHandle != NULL_HANDLE) {
        return platform.DeviceIoControl(nand.DriverHandle, IOCTL_NAND_WRITE_SECTOR, &request,
                                  sizeof(request), nullptr, 0, nullptr, nullptr);
    }
    return SendKernelRequest(platform, request);
}

}  // namespace splash
