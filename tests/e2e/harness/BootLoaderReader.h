// The splash as the board's boot loader reads it back, from the bytes of
// nand.img alone: written from the flash layout, without any of the
// programs' code, so that it can judge what they left on the flash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "TestBoard.h"

namespace splash::testing {

struct BootLoaderReading {
    std::optional<std::uint32_t> startBlock;  // none: the splash start maps to no good block
    std::vector<std::uint32_t> blocks;        // the picture's blocks, in reading order
    std::vector<std::uint8_t> picture;        // `length` bytes, fewer when good blocks ran out
};

// The boot loader's view of block badness: a block of the reserved region
// is bad when it lies past the end of the flash or its first sector's
// BadBlock spare byte is not 0xFF. One entry per reserved block.
std::vector<bool> BootLoaderBadBlocks(const std::filesystem::path& image, const TestGeometry& geometry);

// Maps the splash start as the boot loader does: the logical start block
// shifted by the bad blocks at or below it, then moved on past bad blocks
// only while it stands on one.
std::optional<std::uint32_t> BootLoaderStartBlock(const std::vector<bool>& bad,
                                                  std::uint32_t logicalStart);

// Reads `length` bytes of picture: the start block, then each next good block.
BootLoaderReading ReadSplashAsBootLoader(const std::filesystem::path& image,
                                         const TestGeometry& geometry, std::uint64_t length);

// The reserved region and the splash start in blocks of this geometry.
std::uint32_t ReservedBlocksOf(const TestGeometry& geometry);
std::uint32_t SplashStartOf(const TestGeometry& geometry);

}  // namespace splash::testing
