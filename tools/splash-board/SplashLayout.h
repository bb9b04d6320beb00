// Where the boot loader finds the splash picture: the reserved region's block
// arithmetic and the start block mapping, over a table of bad blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace splash::tool {

// One entry per block of the reserved region: true when the block is bad.
using BadBlockTable = std::vector<bool>;

// Blocks in the reserved region for a block of `dataBlockBytes` data bytes.
std::uint32_t ReservedBlockCountFor(std::uint32_t dataBlockBytes);

// The logical block at which the splash area begins.
std::uint32_t LogicalSplashStartFor(std::uint32_t dataBlockBytes);

// The physical block of logical block `logical`, mapped as the writer maps
// its start (MapLogicalBlockOver), over the bad marks. None when no such block
// lies in the table.
std::optional<std::uint32_t> MapLogicalBlock(const BadBlockTable& bad, std::uint32_t logical);

// The first good block after `block`, if the table has one.
std::optional<std::uint32_t> NextGoodBlock(const BadBlockTable& bad, std::uint32_t block);

// Good blocks from `first` to the end of the table.
std::uint32_t GoodBlocksFrom(const BadBlockTable& bad, std::uint32_t first);

}  // namespace splash::tool
