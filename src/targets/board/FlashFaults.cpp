#include "targets/board/FlashFaults.h"

#include <algorithm>

namespace splash::board {

bool FaultRefuses(const FaultConfig& faults, const FlashGeometry& geometry, FaultedRequest request,
                  std::uint64_t firstSector, std::uint64_t count) {
    if (count == 0) return false;
    const std::uint64_t end = firstSector + count;
    const std::uint64_t firstBlock = firstSector / geometry.sectors_per_block;
    const std::uint64_t lastBlock = (end - 1) / geometry.sectors_per_block;
    for (const FlashFaultKind& kind : kFlashFaultKinds) {
        if (kind.refuses != request) continue;
        const std::vector<std::uint32_t>& list = faults.*kind.list;
        const bool touched = std::any_of(list.begin(), list.end(), [&](std::uint32_t listed) {
            return kind.unit == FaultUnit::Page ? listed >= firstSector && listed < end
                                                : listed >= firstBlock && listed <= lastBlock;
        });
        if (touched) return true;
    }
    return false;
}

}  // namespace splash::board
