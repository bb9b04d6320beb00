// A PNG, JPEG, GIF or BMP file's picture, decoded (by stb_image).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "PicturePixels.h"

namespace splash::tool {

// The bytes are no picture that can be decoded; the message says why, as
// "not a PNG, JPEG, GIF or BMP picture" or "a PNG picture that cannot be
// decoded: bad zlib header".
class PictureDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The picture the file holds: a GIF's first frame; every kind's pixels with
// their opacity (opaque where the file has none), 16-bit channels cut to 8.
RgbaPicture DecodePicture(std::span<const std::uint8_t> file);

}  // namespace splash::tool
