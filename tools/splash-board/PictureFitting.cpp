/*
 * Works out where a picture goes on a screen and produces the opaque pixels. PlaceInside fits and
 * centres the size, and FittedOnScreen follows that placement: it scales if needed, fills the
 * screen with the background, then blends the picture over it row by row. OnBackground does the
 * blending alone. Pixel rows are tightly packed, four bytes a pixel going in and three coming out.
 */
#include "PictureFitting.h"

#include <algorithm>
#include <stdexcept>

#include "StbLibraries.h"

namespace splash::tool {

namespace {

// `numerator` / `denominator` rounded to the nearest whole number.
std::uint64_t RoundedQuotient(std::uint64_t numerator, std::uint64_t denominator) {
    // Half the denominator is added because integer division cuts off the fraction.
    return (numerator + denominator / 2) / denominator;
}

// One pixel laid on the background: the straight alpha blend, in the file's
// own (sRGB) values, as a browser shows a transparent picture.
std::uint8_t Blend(std::uint8_t colour, std::uint8_t alpha, std::uint8_t background) {
    // At alpha 255 the result is exactly the colour and at 0 exactly the background; colour 200 at
    // alpha 128 over 0 gives (25600 + 127) / 255 = 100.
    const unsigned value = unsigned{colour} * alpha + unsigned{background} * (255u - alpha);
    return static_cast<std::uint8_t>((value + 127) / 255);
}

void LayRow(const std::uint8_t* rgba, std::uint32_t width, Rgb background, std::uint8_t* rgb) {
    for (std::uint32_t x = 0; x < width; ++x, rgba += 4, rgb += 3) {
        rgb[0] = Blend(rgba[0], rgba[3], background.red);
        rgb[1] = Blend(rgba[1], rgba[3], background.green);
        rgb[2] = Blend(rgba[2], rgba[3], background.blue);
    }
}

}  // namespace

PictureSize FitInside(PictureSize picture, PictureSize box) {
    const std::uint64_t w = picture.width, h = picture.height;
    // The aspects are compared by cross-multiplying in 64 bits, without fractions. For 4000x3000
    // in 800x480, 1920000 is not above 2400000, so the height stays 480 and the width becomes
    // 1920000 / 3000 = 640. The lower clamp keeps a very thin picture visible: 1000x3 in 100x100
    // would round to a height of 0.
    PictureSize fitted = box;
    // The side that meets the box's first is the one kept; the other follows the aspect.
    if (w * box.height > h * box.width) {
        fitted.height = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(RoundedQuotient(h * box.width, w), 1, box.height));
    } else {
        fitted.width = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(RoundedQuotient(w * box.height, h), 1, box.width));
    }
    return fitted;
}

std::uint64_t Placement::BorderPixels(PictureSize screen) const {
    // The placement must lie within this screen, or the unsigned difference wraps round.
    return std::uint64_t{screen.width} * screen.height - std::uint64_t{size.width} * size.height;
}

Placement PlaceInside(PictureSize picture, PictureSize screen) {
    Placement placement;
    placement.size = FitInside(picture, screen);
    // FitInside never exceeds the screen, so the differences cannot go below zero. A 640 wide
    // picture on 801 leaves 161: 80 to the left, 81 to the right.
    placement.left = (screen.width - placement.size.width) / 2;
    placement.top = (screen.height - placement.size.height) / 2;
    return placement;
}

RgbPicture OnBackground(const RgbaPicture& picture, Rgb background) {
    RgbPicture laid;
    laid.size = picture.size;
    laid.pixels.resize(std::size_t{picture.size.width} * picture.size.height * 3);
    for (std::uint32_t y = 0; y < picture.size.height; ++y) {
        LayRow(picture.pixels.data() + std::size_t{y} * picture.size.width * 4, picture.size.width, background,
               laid.pixels.data() + std::size_t{y} * picture.size.width * 3);
    }
    return laid;
}

RgbPicture FittedOnScreen(const RgbaPicture& picture, PictureSize screen, const Placement& placement,
                          Rgb background) {
    const PictureSize scaled = placement.size;
    std::vector<std::uint8_t> resized;
    const std::uint8_t* source = picture.pixels.data();
    if (scaled != picture.size) {
        resized.resize(std::size_t{scaled.width} * scaled.height * 4);
        constexpr int kChannels = 4, kAlphaChannel = 3, kFlags = 0;
        // The zero strides mean tightly packed rows. Naming the alpha channel, with no
        // premultiplied flag, makes the filter weight colours by opacity, so hidden colours of
        // transparent pixels do not bleed into the edges.
        if (!stbir_resize_uint8_srgb(picture.pixels.data(), static_cast<int>(picture.size.width),
                                     static_cast<int>(picture.size.height), 0, resized.data(),
                                     static_cast<int>(scaled.width), static_cast<int>(scaled.height), 0, kChannels,
                                     kAlphaChannel, kFlags)) {
            throw std::runtime_error("the picture could not be scaled to " + std::to_string(scaled.width) + "x" +
                                     std::to_string(scaled.height) + " pixels (out of memory)");
        }
        source = resized.data();
    }

    RgbPicture screenPicture;
    screenPicture.size = screen;
    screenPicture.pixels.resize(std::size_t{screen.width} * screen.height * 3);
    // The whole screen is filled first, and the picture's rows then overwrite their part; what
    // stays untouched is the border that BorderPixels counts.
    for (std::size_t at = 0; at < screenPicture.pixels.size(); at += 3) {
        screenPicture.pixels[at] = background.red;
        screenPicture.pixels[at + 1] = background.green;
        screenPicture.pixels[at + 2] = background.blue;
    }
    for (std::uint32_t y = 0; y < scaled.height; ++y) {
        // The target offset counts whole screen rows down to the placement, then `left` pixels
        // across, at three bytes each.
        LayRow(source + std::size_t{y} * scaled.width * 4, scaled.width, background,
               screenPicture.pixels.data() +
                   ((std::size_t{placement.top} + y) * screen.width + placement.left) * 3);
    }
    return screenPicture;
}

}  // namespace splash::tool
