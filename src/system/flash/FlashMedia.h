// The four flash media operations, by the kernel route or the NAND driver's.
//
// The first successful FMD_GetInfo picks the route and caches the geometry in
// the NandContext; the route then holds until ReleaseFlashRoute.
#pragma once

#include <cstdint>

#include "system/protocol/FlashRecords.h"
#include "system/flash/UpdateContext.h"

namespace splash {

// Non-zero on success. `out`, when not null, receives a copy of the geometry.
BOOL FMD_GetInfo(UpdateContext& ctx, FlashInfo* out);

// The block's status word; BLOCK_STATUS_BAD when it cannot be read. `served`,
// when not null, tells which of the two a BLOCK_STATUS_BAD is: false when the
// request was not served, so that the word says nothing of the block itself.
std::uint32_t FMD_GetBlockStatus(UpdateContext& ctx, std::uint32_t block, BOOL* served = nullptr);

// Non-zero when the block was erased.
BOOL FMD_EraseBlock(UpdateContext& ctx, std::uint32_t block);

// Non-zero when the sectors were written. `data` may be null to write the
// sector information alone; `info` holds one SectorInfo per sector.
BOOL FMD_WriteSector(UpdateContext& ctx, std::uint32_t startSector, const std::uint8_t* data,
                     const SectorInfo* info, std::uint32_t sectorCount);

// The handle of the driver of the store "NANDFS", or null.
HANDLE OpenNandDriver(UpdateContext& ctx);

// Back to no route: closes the driver and frees the cached geometry.
void ReleaseFlashRoute(UpdateContext& ctx);

}  // namespace splash
