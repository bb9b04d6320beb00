// Choosing blocks by the status table of the scan: the start block, the next
// usable block, the room.
#pragma once

#include <cstdint>
#include <optional>

#include "system/flash/NandContext.h"

namespace splash {

inline bool IsUsableBlock(const NandContext& nand, std::uint32_t block) {
    return nand.ReservedBlockStatus[block] != BLOCK_STATUS_BAD;
}

// The start mapping over any table of `count` blocks, in which `isBad(b)`
// tells a bad block: `logical` is shifted by the bad blocks from `first` up to
// and including it, and then moved on only while the block reached is itself
// bad. This is not the good block of rank `logical`. The writer maps its start
// this way over the scan's table, and whoever reads the splash back (the boot
// loader, the host tool) has to map it the same way over the bad marks.
template <typename IsBad>
std::optional<std::uint32_t> MapLogicalBlockOver(std::uint32_t count, std::uint32_t first,
                                                 std::uint32_t logical, IsBad isBad) {
    if (logical >= count) return std::nullopt;
    std::uint64_t bad = 0;
    for (std::uint32_t block = first; block <= logical; ++block) {
        if (isBad(block)) ++bad;
    }
    std::uint64_t candidate = logical + bad;
    while (candidate < count && isBad(static_cast<std::uint32_t>(candidate))) ++candidate;
    if (candidate >= count) return std::nullopt;
    return static_cast<std::uint32_t>(candidate);
}

// The physical block at which logical block `logical` of the reserved region
// lies, counting bad blocks from ScanStart. Returns 1 and sets `physical`, or
// 0 and leaves it alone.
int Nand_MapBlock(NandContext& nand, std::uint32_t logical, std::uint32_t& physical);

// A block of the chip that the scan took for bad only because its status
// request was not served.
inline bool IsUnreadBlock(const NandContext& nand, std::uint32_t block) {
    return nand.ReservedBlockUnread[block] != 0;
}

// The first unread block from 0 to `last`, if there is one.
std::optional<std::uint32_t> FirstUnreadBlockUpTo(const NandContext& nand, std::uint32_t last);

// The first usable block after `block`, if the reserved region has one.
std::optional<std::uint32_t> NextUsableBlock(const NandContext& nand, std::uint32_t block);

// Usable blocks from `first` to the end of the reserved region.
std::uint32_t UsableBlocksFrom(const NandContext& nand, std::uint32_t first);

}  // namespace splash
