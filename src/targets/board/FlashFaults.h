// The one place the board's fault lists take effect: the simulated flash asks
// it before it serves a request. What each list names and refuses is its row
// of kFlashFaultKinds.
#pragma once

#include <cstdint>

#include "targets/board/BoardConfig.h"
#include "targets/board/FlashFaultKinds.h"

namespace splash::board {

// Whether `faults` make the flash refuse a request of kind `request` that
// touches `count` sectors from `firstSector` on (global sector numbers; a
// status or erase request touches its block's sectors). A block listed
// refuses the request when any sector touched is in it, a page listed when it
// is touched itself. The range is within the flash: the caller refuses one
// that is not first.
bool FaultRefuses(const FaultConfig& faults, const FlashGeometry& geometry, FaultedRequest request,
                  std::uint64_t firstSector, std::uint64_t count);

// The same for a request on a whole block.
inline bool FaultRefusesBlock(const FaultConfig& faults, const FlashGeometry& geometry, FaultedRequest request,
                              std::uint32_t block) {
    return FaultRefuses(faults, geometry, request, std::uint64_t{block} * geometry.sectors_per_block,
                        geometry.sectors_per_block);
}

}  // namespace splash::board
