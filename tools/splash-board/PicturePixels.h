// Pictures in memory as picture and show handle them: rows top down, each
// pixel its red, green and blue bytes (and its opacity, while it has one).
#pragma once

#include <cstdint>
#include <vector>

namespace splash::tool {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Rgb&) const = default;
};

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const PictureSize&) const = default;
};

// Three bytes a pixel: red, green, blue.
struct RgbPicture {
    PictureSize size;
    std::vector<std::uint8_t> pixels;

    Rgb At(std::uint32_t x, std::uint32_t y) const {
        const std::size_t at = (std::size_t{y} * size.width + x) * 3;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
};

// Four bytes a pixel: red, green, blue and the opacity (255: opaque), not
// premultiplied.
struct RgbaPicture {
    PictureSize size;
    std::vector<std::uint8_t> pixels;
};

}  // namespace splash::tool
