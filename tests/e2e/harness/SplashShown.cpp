/*
 * Sorts the picture read from a board's image into one of five outcomes by comparing its bytes
 * with the two pictures of a test. SplashShown takes the reading first and returns early when
 * there is no start block or no signature in it. Exact matches are then tried before the cut-short
 * one, and whatever is left counts as torn.
 */
#include "SplashShown.h"

#include <algorithm>

#include "BootLoaderReader.h"

namespace splash::testing {

std::string ShownName(Shown shown) {
    switch (shown) {
        case Shown::Old: return "the old picture";
        case Shown::None: return "no picture";
        case Shown::New: return "the new picture";
        case Shown::NewCutShort: return "the new picture, its first block cut short";
        case Shown::Torn: return "a torn picture";
    }
    return "?";
}

namespace {

// The reading is the new picture but for its first block, which holds a
// prefix of the new block and 0xFF after it.
bool FirstBlockCutShort(const std::vector<std::uint8_t>& read, const std::vector<std::uint8_t>& picture,
                        std::size_t blockBytes) {
    // Equal sizes keep the prefix loop and the comparison of the remainder in range.
    if (read.size() != picture.size()) return false;
    const std::size_t first = std::min(blockBytes, picture.size());
    std::size_t prefix = 0;
    while (prefix < first && read[prefix] == picture[prefix]) ++prefix;
    // With a block of four bytes and a new picture 1 2 3 4, a reading of 1 2 FF FF has prefix 2
    // and passes, while 1 2 0 FF fails at index 2.
    for (std::size_t i = prefix; i < first; ++i) {
        if (read[i] != 0xFF) return false;
    }
    return std::equal(read.begin() + static_cast<std::ptrdiff_t>(first), read.end(),
                      picture.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace

Shown SplashShown(const TestBoard& board, const std::vector<std::uint8_t>& oldPicture,
                  const std::vector<std::uint8_t>& newPicture) {
    const BootLoaderReading reading = ReadSplashAsBootLoader(board.image(), board.geometry(), newPicture.size());
    if (!reading.startBlock) return Shown::None;
    const std::vector<std::uint8_t> start = board.BlockData(*reading.startBlock);
    if (start.size() < 2 || start[0] != 'B' || start[1] != 'M') return Shown::None;
    // This has to come before FirstBlockCutShort, which a complete new picture would pass as well,
    // its prefix being the whole block.
    if (reading.picture == newPicture) return Shown::New;
    if (reading.picture == oldPicture) return Shown::Old;
    if (FirstBlockCutShort(reading.picture, newPicture, board.geometry().dataBlockBytes())) {
        return Shown::NewCutShort;
    }
    return Shown::Torn;
}

}  // namespace splash::testing
