#include "system/splash/BlockTable.h"

#include "system/splash/SplashUpdate.h"

namespace splash {

std::optional<std::uint32_t> NextUsableBlock(const NandContext& nand, std::uint32_t block) {
    for (std::uint64_t next = std::uint64_t{block} + 1; next < nand.ReservedBlockCount; ++next) {
        if (IsUsableBlock(nand, static_cast<std::uint32_t>(next))) {
            return static_cast<std::uint32_t>(next);
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> FirstUnreadBlockUpTo(const NandContext& nand, std::uint32_t last) {
    for (std::uint64_t block = 0; block <= last && block < nand.ReservedBlockCount; ++block) {
        if (IsUnreadBlock(nand, static_cast<std::uint32_t>(block))) {
            return static_cast<std::uint32_t>(block);
        }
    }
    return std::nullopt;
}

std::uint32_t UsableBlocksFrom(const NandContext& nand, std::uint32_t first) {
    std::uint32_t usable = 0;
    for (std::uint32_t block = first; block < nand.ReservedBlockCount; ++block) {
        if (IsUsableBlock(nand, block)) ++usable;
    }
    return usable;
}

int Nand_MapBlock(NandContext& nand, std::uint32_t logical, std::uint32_t& physical) {
    if (logical < nand.ScanStart) nand.ScanStart = 0;
    const std::optional<std::uint32_t> mapped =
        MapLogicalBlockOver(nand.ReservedBlockCount, nand.ScanStart, logical,
                            [&nand](std::uint32_t block) { return !IsUsableBlock(nand, block); });
    if (!mapped) return 0;
    physical = *mapped;
    return 1;
}

}  // namespace splash
