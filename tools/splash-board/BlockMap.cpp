#include "BlockMap.h"

#include <algorithm>

namespace splash::tool {

char MapSymbol(BlockState state) {
    switch (state) {
        case BlockState::Bad:
            return kMapBad;
        case BlockState::ReservedReadOnly:
            return kMapReservedReadOnly;
        case BlockState::Erased:
            return kMapErased;
        case BlockState::Other:
            return kMapOther;
        case BlockState::Missing:
            return kMapMissing;
    }
    return '?';
}

std::string DrawBlockGrid(const std::vector<BlockState>& states, const MapMarks& marks,
                          std::uint32_t perRow) {
    std::string symbols;
    symbols.reserve(states.size());
    for (const BlockState state : states) symbols.push_back(MapSymbol(state));
    for (const std::uint32_t block : marks.pictureBlocks) {
        if (block < symbols.size()) symbols[block] = kMapPicture;
    }
    if (marks.splashStart && *marks.splashStart < symbols.size())
        symbols[*marks.splashStart] = kMapSplashStart;

    const std::size_t lastRowStart = symbols.empty() ? 0 : (symbols.size() - 1) / perRow * perRow;
    const std::size_t width = std::to_string(lastRowStart).size();
    std::string grid;
    for (std::size_t row = 0; row < symbols.size(); row += perRow) {
        const std::string number = std::to_string(row);
        grid.append(width - number.size(), ' ').append(number).append("  ");
        const std::size_t end = std::min(symbols.size(), row + perRow);
        for (std::size_t block = row; block < end; ++block) {
            if (block != row && (block - row) % kMapBlocksPerGroup == 0) grid.push_back(' ');
            grid.push_back(symbols[block]);
        }
        grid.push_back('\n');
    }
    return grid;
}

std::string MapLegend() {
    return std::string("legend: ") + kMapBad + " bad  " + kMapReservedReadOnly +
           " reserved and read-only  " + kMapErased + " erased  " + kMapOther + " other  " +
           kMapMissing + " past the end of the flash\n        " + kMapSplashStart + " splash start  " +
           kMapPicture + " rest of the picture\n";
}

std::vector<BlockState> ReservedBlockStates(const RawFlash& flash) {
    std::vector<BlockState> states(flash.ReservedBlockCount());
    for (std::uint32_t block = 0; block < states.size(); ++block) states[block] = flash.State(block);
    return states;
}

}  // namespace splash::tool
