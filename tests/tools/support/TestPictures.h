// Small pictures made in the tests, in each kind that picture reads, and
// their pixels read back by a decoder that is not the tool's own (stb_image).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "PicturePixels.h"

namespace splash::tool::testing {

using Bytes = std::vector<std::uint8_t>;

// A picture of a few colours: bands of `colours` colours (at most 256) that
// differ from row to row and from column to column.
RgbPicture FewColours(PictureSize size, std::uint32_t colours);
// A picture of a colour for nearly every pixel: smooth gradients with a ripple.
RgbPicture ManyColours(PictureSize size);
// A picture of one colour.
RgbPicture Flat(PictureSize size, Rgb colour);

RgbaPicture Opaque(const RgbPicture& picture);

Bytes PngOf(const RgbaPicture& picture);
Bytes JpegOf(const RgbPicture& picture);
// 24 bits a pixel.
Bytes BmpOf(const RgbPicture& picture);
// A GIF of palette indices (rows top down), written uncompressed-style: each
// pixel a literal code, the code table cleared before it grows past 9 bits.
Bytes GifOf(PictureSize size, const std::vector<Rgb>& palette, const std::vector<std::uint8_t>& indices,
            std::optional<std::uint8_t> transparent = std::nullopt);

// A BMP laid down field by field: `bits` a pixel (1, 4, 8 with `palette`; 24
// or 32 without), rows given top down as `pixels` (indices, or one Rgb each,
// packed as the depth packs them), stored bottom up unless `topDown`.
Bytes HandMadeBmp(std::uint16_t bits, std::int32_t width, std::int32_t height, const std::vector<Rgb>& palette,
                  const std::vector<std::uint32_t>& pixels, bool topDown = false);

// Pixels decoded by stb_image, as RGB; none when it cannot decode them.
std::optional<RgbPicture> Decoded(const Bytes& file);

// The PSNR of `b` to `a` over all channels in dB; infinite when they are equal.
double Psnr(const RgbPicture& a, const RgbPicture& b);

}  // namespace splash::tool::testing
