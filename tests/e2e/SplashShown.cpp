#include "SplashShown.h"

#include "BootLoaderReader.h"

namespace splash::testing {

std::string ShownName(Shown shown) {
    switch (shown) {
        case Shown::Old: return "the old picture";
        case Shown::None: return "no picture";
        case Shown::New: return "the new picture";
        case Shown::Torn: return "a torn picture";
    }
    return "?";
}

Shown SplashShown(const TestBoard& board, const std::vector<std::uint8_t>& oldPicture,
                  const std::vector<std::uint8_t>& newPicture) {
    const BootLoaderReading reading = ReadSplashAsBootLoader(board.image(), board.geometry(), newPicture.size());
    if (!reading.startBlock) return Shown::None;
    const std::vector<std::uint8_t> start = board.BlockData(*reading.startBlock);
    if (start.size() < 2 || start[0] != 'B' || start[1] != 'M') return Shown::None;
    if (reading.picture == newPicture) return Shown::New;
    if (reading.picture == oldPicture) return Shown::Old;
    return Shown::Torn;
}

}  // namespace splash::testing
