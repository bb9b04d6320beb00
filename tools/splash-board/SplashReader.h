// Reading the splash back as the boot loader does: the start block mapped
// past bad blocks, the picture's length from its BMP header, then block after
// good block until the length is reached.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "RawFlash.h"

namespace splash::tool {

// The splash area holds nothing the boot loader could show. The message says why.
class SplashError : public std::runtime_error {
public:
    explicit SplashError(const std::string& why, bool erased = false) : std::runtime_error(why), erased_(erased) {}
    // Whether the splash area is erased: no picture has been written there
    // (or the first block of one was erased and nothing written after it).
    bool erased() const { return erased_; }

private:
    bool erased_;
};

// Why there is no picture when the splash area is erased.
inline constexpr const char* kSplashAreaErased = "no picture yet: the splash area is erased";

struct SplashLocation {
    std::uint32_t logicalStart = 0;
    std::uint32_t startBlock = 0;
    std::uint32_t length = 0;           // the file size the BMP header gives
    std::vector<std::uint32_t> blocks;  // the picture's blocks, in order
    BlockContents first;                // the start block, as read to find the header
};

// Where the splash start maps to, or none when no good block is left for it.
std::optional<std::uint32_t> SplashStartBlock(const RawFlash& flash);

// Finds the picture. Throws SplashError when the start does not map, the
// start block does not begin with "BM" ("no picture: block N does not start
// with BM", or kSplashAreaErased when it and the good block after it are both
// erased), or the declared size is below the BMP header or beyond the room
// left in the reserved region.
SplashLocation LocateSplash(const RawFlash& flash);

// One block of the picture: its number, the picture's bytes in it, the whole
// block's data (the picture's bytes followed by the fill, if any) and its
// sectors' information.
struct SplashPiece {
    std::uint32_t block;
    std::uint64_t offset;  // of the piece within the picture
    std::span<const std::uint8_t> picture;
    std::span<const std::uint8_t> blockData;
    std::span<const SectorInfo> sectorInfo;
};

// Visits the picture's blocks in order, reading each once, whole (the start
// block was read already, by LocateSplash).
void ForEachSplashPiece(const RawFlash& flash, const SplashLocation& splash,
                        const std::function<void(const SplashPiece&)>& visit);

}  // namespace splash::tool
