// A picture written as a PNG file (by stb_image_write): every pixel as it is,
// 8 bits a channel, no palette, no colour profile.
#pragma once

#include <ostream>

#include "PicturePixels.h"

namespace splash::tool {

// Writes the PNG to `out`. Throws std::runtime_error when it cannot be encoded.
void WritePng(std::ostream& out, const RgbPicture& picture);

}  // namespace splash::tool
