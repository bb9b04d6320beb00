// The flash state of one update run.
#pragma once

#include <cstdint>

#include "system/protocol/FlashRecords.h"
#include "system/platform/PlatformTypes.h"

namespace splash {

// Empty between runs: every pointer null, DriverHandle null, Initialized clear.
// One run fills it and empties it again at its end, whatever the outcome.
struct NandContext {
    FlashInfo NandFlashInfo{};                  // the geometry, as read for this run
    FlashInfo* NandFlashInfoPtr = nullptr;      // points at NandFlashInfo
    std::uint8_t* BlockDataBuffer = nullptr;    // NbBytePerBlock bytes
    SectorInfo* SectorInfoBuffer = nullptr;     // NbSectorPerBlock prepared records
    BOOL Initialized = FALSE;
    std::uint32_t ReservedBlockCount = 0;
    std::uint32_t* ReservedBlockStatus = nullptr;  // one status word per reserved block
    // One flag per reserved block: 1 for a block of the chip whose status
    // request was not served. Its BLOCK_STATUS_BAD is the flash layer's
    // answer, not a mark on the block, so the boot loader does not see it.
    std::uint8_t* ReservedBlockUnread = nullptr;
    std::uint32_t ScanStart = 0;                   // where Nand_MapBlock counts bad blocks from
    FlashInfo* CachedFlashInfo = nullptr;          // the geometry held by the flash route
    HANDLE DriverHandle = NULL_HANDLE;             // the open NAND driver; null on the kernel route
};

}  // namespace splash
