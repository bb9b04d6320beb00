// A decoded picture made into the screen's: scaled to fit a size with its
// aspect kept, its transparency laid on a background colour, the rest of the
// screen filled with that colour.
#pragma once

#include "PicturePixels.h"

namespace splash::tool {

// The largest size with the aspect of `picture` that fits inside `box`, each
// side rounded to the nearest pixel and at least 1.
PictureSize FitInside(PictureSize picture, PictureSize box);

// Where a picture fitted inside a screen stands on it: in the middle, any
// odd pixel left over going to the right and the bottom.
struct Placement {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    PictureSize size;

    // How many of the screen's pixels lie outside the picture.
    std::uint64_t BorderPixels(PictureSize screen) const;
};
Placement PlaceInside(PictureSize picture, PictureSize screen);

// The picture at its own size, laid on `background` as an opaque picture.
RgbPicture OnBackground(const RgbaPicture& picture, Rgb background);

// The picture scaled to `placement` (sRGB-aware, its opacity weighting the
// filter) and laid on a screen of `screen` filled with `background`. A
// picture of the placement's size is taken as it is.
RgbPicture FittedOnScreen(const RgbaPicture& picture, PictureSize screen, const Placement& placement,
                          Rgb background);

}  // namespace splash::tool
