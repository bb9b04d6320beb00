// The palette of an 8-bit picture: the colours that stand closest for a
// picture of any number of colours, and each pixel's nearest among them.
// Chosen by median cut (each split where it leaves the least squared error)
// refined by rounds of k-means, on the picture's distinct colours weighted by
// their pixels; each pixel then takes its nearest colour, undithered, which
// keeps the error to the picture (its PSNR) the least. Every colour kept is
// worked out in integers and every choice made in a fixed order, so that a
// picture always gives the same palette.
#pragma once

#include <cstdint>
#include <vector>

#include "PicturePixels.h"

namespace splash::tool {

struct ColourCount {
    Rgb colour;
    std::uint64_t pixels = 0;
};

// The picture's distinct colours, each with its pixels, ordered by red, then
// green, then blue.
std::vector<ColourCount> CountColours(const RgbPicture& picture);

// At most `colours` colours (1 to 256) for the counted colours: all of them,
// in the same order, when they are no more; else the chosen ones, ordered by
// red, green and blue.
std::vector<Rgb> ChoosePalette(std::vector<ColourCount> counts, std::size_t colours);

// Each pixel's nearest palette colour by squared distance in red, green and
// blue (on a tie, the one first in the palette), rows as the picture's. The
// palette holds 1 to 256 colours.
std::vector<std::uint8_t> MapToPalette(const RgbPicture& picture, const std::vector<Rgb>& palette);

}  // namespace splash::tool
