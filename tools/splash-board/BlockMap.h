// The reserved region drawn as a grid of blocks, one character per block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RawFlash.h"

namespace splash::tool {

inline constexpr std::uint32_t kMapBlocksPerRow = 64;
// A space after every this many blocks keeps a row countable by eye.
inline constexpr std::uint32_t kMapBlocksPerGroup = 16;

inline constexpr char kMapBad = 'X';
inline constexpr char kMapReservedReadOnly = 'R';
inline constexpr char kMapErased = '.';
inline constexpr char kMapOther = 'o';
inline constexpr char kMapMissing = '-';
inline constexpr char kMapSplashStart = 'S';
inline constexpr char kMapPicture = '#';

char MapSymbol(BlockState state);

struct MapMarks {
    std::optional<std::uint32_t> splashStart;
    std::vector<std::uint32_t> pictureBlocks;  // the start block among them, if there is a picture
};

// The grid rows, each "<first block>  <symbols>\n", the row numbers right-aligned.
std::string DrawBlockGrid(const std::vector<BlockState>& states, const MapMarks& marks,
                          std::uint32_t perRow = kMapBlocksPerRow);

// What each symbol means, two lines.
std::string MapLegend();

// The state of every block of the reserved region, read one block at a time.
std::vector<BlockState> ReservedBlockStates(const RawFlash& flash);

}  // namespace splash::tool
