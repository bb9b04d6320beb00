// The pixels of a BMP as a screen shows them: for show, which turns the
// splash read back from flash into the picture the board shows at power-on.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "PicturePixels.h"

namespace splash::tool {

// A BMP whose pixels are not shown; the message says why, ending in "not
// shown": "16 bits a pixel: not shown".
class BmpNotShown : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The pixels of an uncompressed (BI_RGB) BMP of 1, 4 or 8 bits a pixel with
// a palette, or of 24 or 32 bits, rows top down whichever way the file
// stores them. An index past the palette's colours shows black. The file is
// at least its 54 header bytes, its sides at most kMaxSampleSide.
RgbPicture DecodeBmp(std::span<const std::uint8_t> file);

}  // namespace splash::tool
