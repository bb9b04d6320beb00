/*
 * Lays out a BMP field by field and fills its pixels from a formula, so that equal size and seed
 * give equal bytes and another seed changes each pixel byte.
 */
#include "TestPicture.h"

#include <algorithm>

namespace splash::testing {

namespace {

void PutLe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    // Lowest byte first: 1078 (0x436) is stored as 36 04 00 00.
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> MakePicture(std::uint32_t bytes, std::uint8_t seed) {
    constexpr std::uint32_t kHeader = 14 + 40 + 256 * 4;
    // Smaller requests grow to the 1078 bytes of headers and palette, which leaves no pixels.
    std::vector<std::uint8_t> out(std::max(bytes, kHeader), 0);
    out[0] = 'B';
    out[1] = 'M';
    PutLe32(out, 2, static_cast<std::uint32_t>(out.size()));
    PutLe32(out, 10, kHeader);
    PutLe32(out, 14, 40);
    PutLe32(out, 18, 16);                                   // width
    // Rows of 16 bytes need no padding. The division rounds down: 131072 bytes give 8124 rows and
    // 10 bytes over.
    PutLe32(out, 22, (static_cast<std::uint32_t>(out.size()) - kHeader) / 16);  // height
    out[26] = 1;
    out[28] = 8;  // bits per pixel
    PutLe32(out, 46, 256);
    for (std::uint32_t i = 0; i < 256; ++i) {
        out[54 + i * 4] = static_cast<std::uint8_t>(i);
        out[54 + i * 4 + 1] = static_cast<std::uint8_t>(255 - i);
        out[54 + i * 4 + 2] = static_cast<std::uint8_t>(i * 7);
    }
    for (std::size_t i = kHeader; i < out.size(); ++i) {
        // i * 31 alone repeats every 256 bytes, which would make aligned blocks alike; i / 4093
        // breaks that period.
        out[i] = static_cast<std::uint8_t>((i * 31 + i / 4093 + seed) & 0xFF);
    }
    return out;
}

}  // namespace splash::testing
