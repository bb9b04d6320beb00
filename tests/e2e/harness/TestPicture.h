// The pictures the tests write: built from the BMP format alone.
#pragma once

#include <cstdint>
#include <vector>

namespace splash::testing {

// An 8-bit BMP of the given size in bytes at least: a real header, a palette,
// then pixel bytes in a pattern that differs from block to block.
std::vector<std::uint8_t> MakePicture(std::uint32_t bytes, std::uint8_t seed = 1);

}  // namespace splash::testing
