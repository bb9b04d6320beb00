#include "SplashLayout.h"

#include "splash/SplashUpdate.h"

namespace splash::tool {

std::uint32_t ReservedBlockCountFor(std::uint32_t blockBytes) {
    return RESERVED_REGION_BYTES / blockBytes;
}

std::uint32_t LogicalSplashStartFor(std::uint32_t blockBytes) {
    return SPLASH_OFFSET_BYTES / blockBytes;
}

std::optional<std::uint32_t> MapLogicalBlock(const BadBlockTable& bad, std::uint32_t logical) {
    if (logical >= bad.size()) return std::nullopt;
    std::size_t shift = 0;
    for (std::size_t block = 0; block <= logical; ++block) shift += bad[block] ? 1 : 0;
    std::size_t candidate = logical + shift;
    while (candidate < bad.size() && bad[candidate]) ++candidate;
    if (candidate >= bad.size()) return std::nullopt;
    return static_cast<std::uint32_t>(candidate);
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
