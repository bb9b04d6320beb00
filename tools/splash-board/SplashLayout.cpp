#include "SplashLayout.h"

#include "system/splash/BlockTable.h"
#include "system/splash/SplashUpdate.h"

namespace splash::tool {

std::uint32_t ReservedBlockCountFor(std::uint32_t dataBlockBytes) {
    return RESERVED_REGION_BYTES / dataBlockBytes;
}

std::uint32_t LogicalSplashStartFor(std::uint32_t dataBlockBytes) {
    return SPLASH_OFFSET_BYTES / dataBlockBytes;
}

std::optional<std::uint32_t> MapLogicalBlock(const BadBlockTable& bad, std::uint32_t logical) {
    // The writer's own mapping: the same blocks, judged by their bad marks.
    return MapLogicalBlockOver(static_cast<std::uint32_t>(bad.size()), 0, logical,
                               [&bad](std::uint32_t block) { return bad[block]; });
}

std::optional<std::uint32_t> NextGoodBlock(const BadBlockTable& bad, std::uint32_t block) {
    for (std::uint64_t next = std::uint64_t{block} + 1; next < bad.size(); ++next) {
        if (!bad[static_cast<std::size_t>(next)]) return static_cast<std::uint32_t>(next);
    }
    return std::nullopt;
}

std::uint32_t GoodBlocksFrom(const BadBlockTable& bad, std::uint32_t first) {
    std::uint32_t good = 0;
    for (std::size_t block = first; block < bad.size(); ++block) good += bad[block] ? 0 : 1;
    return good;
}

}  // namespace splash::tool
