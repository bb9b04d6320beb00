#include "BmpFile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace splash::tool {

namespace {

constexpr std::uint8_t kGradientColours = 192;
constexpr std::uint8_t kBlack = 252;
constexpr std::uint8_t kWhite = 253;
constexpr std::uint8_t kRed = 254;
// 72 dots per inch, what most programs write.
constexpr std::uint32_t kPixelsPerMeter = 2835;

void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void CheckSides(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxSampleSide || height > kMaxSampleSide) {
        throw std::invalid_argument("a picture's sides must be 1 to " + std::to_string(kMaxSampleSide) +
                                    " pixels, not " + std::to_string(width) + "x" +
                                    std::to_string(height));
    }
}

using PaletteBytes = std::array<std::uint8_t, kBmpPaletteEntries * 4>;

// Blue, BMP's first byte of a palette entry, then green, red and a zero.
void PutPaletteEntry(PaletteBytes& palette, std::uint32_t entry, Rgb colour) {
    palette[entry * 4 + 0] = colour.blue;
    palette[entry * 4 + 1] = colour.green;
    palette[entry * 4 + 2] = colour.red;
    palette[entry * 4 + 3] = 0;
}

PaletteBytes SamplePalette() {
    PaletteBytes palette{};
    for (std::uint32_t i = 0; i < kBmpPaletteEntries; ++i) {
        std::uint32_t red = 0, green = 0, blue = 0;
        if (i < kGradientColours) {
            // Deep blue through teal to orange.
            const std::uint32_t last = kGradientColours - 1;
            red = i * 255 / last;
            green = 48 + i * 112 / last;
            blue = 176 - i * 176 / last;
        } else if (i == kBlack) {
            red = green = blue = 0;
        } else if (i == kWhite) {
            red = green = blue = 255;
        } else if (i == kRed) {
            red = 224;
            green = blue = 32;
        } else {
            red = green = blue = (i - kGradientColours) * 4;  // spare entries: a grey ramp
        }
        PutPaletteEntry(palette, i, {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                     static_cast<std::uint8_t>(blue)});
    }
    return palette;
}

// The headers, the palette, then the rows bottom up, each padded to 4 bytes
// with zeros: `fillRow` gives the row `top` rows from the top.
void WriteEightBitBmp(std::ostream& out, PictureSize size, const PaletteBytes& palette,
                      const std::function<void(std::uint32_t top, std::uint8_t* row)>& fillRow) {
    const std::vector<std::uint8_t> headers = BmpHeaders(size.width, size.height);
    out.write(reinterpret_cast<const char*>(headers.data()), static_cast<std::streamsize>(headers.size()));
    out.write(reinterpret_cast<const char*>(palette.data()), static_cast<std::streamsize>(palette.size()));
    std::vector<std::uint8_t> row(BmpRowStride(size.width), 0);
    for (std::uint32_t bottomUp = 0; bottomUp < size.height; ++bottomUp) {
        fillRow(size.height - 1 - bottomUp, row.data());
        out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
}

std::uint8_t SamplePixel(std::uint32_t x, std::uint32_t top, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t shorter = std::min(width, height);
    const std::uint32_t border = std::max<std::uint32_t>(1, shorter / 40);
    if (x < border || top < border || x >= width - border || top >= height - border) return kWhite;
    if (x == border || top == border || x == width - border - 1 || top == height - border - 1) {
        return kBlack;
    }
    // Distance from each diagonal, scaled by the longer side to stay in integers.
    const std::int64_t w = width, h = height, px = x, py = top;
    const std::int64_t halfLine = std::max<std::int64_t>(1, shorter / 120) * std::max(w, h);
    const std::int64_t down = px * h - py * w;
    const std::int64_t up = (w - 1 - px) * h - py * w;
    if (std::abs(down) <= halfLine || std::abs(up) <= halfLine) return kRed;
    const std::uint64_t level = std::uint64_t{x} * (kGradientColours / 2) / width +
                                std::uint64_t{top} * (kGradientColours / 2) / height;
    return static_cast<std::uint8_t>(level);
}

}  // namespace

std::uint32_t BmpRowStride(std::uint32_t width) {
    return (width + 3) / 4 * 4;
}

std::uint64_t BmpFileBytes(std::uint32_t width, std::uint32_t height) {
    return kBmpPixelDataOffset + std::uint64_t{BmpRowStride(width)} * height;
}

std::vector<std::uint8_t> BmpHeaders(std::uint32_t width, std::uint32_t height) {
    CheckSides(width, height);
    const std::uint32_t imageBytes = BmpRowStride(width) * height;
    std::vector<std::uint8_t> out;
    out.reserve(kBmpHeaderBytes);
    // BITMAPFILEHEADER
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, static_cast<std::uint32_t>(BmpFileBytes(width, height)));
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe32(out, kBmpPixelDataOffset);
    // BITMAPINFOHEADER; a positive height means the rows run bottom up.
    PutLe32(out, kBmpInfoHeaderBytes);
    PutLe32(out, width);
    PutLe32(out, height);
    PutLe16(out, 1);  // planes
    PutLe16(out, 8);  // bits per pixel
    PutLe32(out, 0);  // BI_RGB: no compression
    PutLe32(out, imageBytes);
    PutLe32(out, kPixelsPerMeter);
    PutLe32(out, kPixelsPerMeter);
    PutLe32(out, kBmpPaletteEntries);  // colours used
    PutLe32(out, 0);                   // every colour important
    return out;
}

void WriteSampleBmp(std::ostream& out, std::uint32_t width, std::uint32_t height) {
    WriteEightBitBmp(out, {width, height}, SamplePalette(), [width, height](std::uint32_t top, std::uint8_t* row) {
        for (std::uint32_t x = 0; x < width; ++x) row[x] = SamplePixel(x, top, width, height);
    });
}

std::vector<std::uint8_t> SampleBmp(std::uint32_t width, std::uint32_t height) {
    std::ostringstream out;
    WriteSampleBmp(out, width, height);
    const std::string bytes = std::move(out).str();
    return {bytes.begin(), bytes.end()};
}

void WriteIndexedBmp(std::ostream& out, PictureSize size, const std::vector<Rgb>& palette,
                     const std::vector<std::uint8_t>& indices) {
    if (palette.size() > kBmpPaletteEntries) throw std::invalid_argument("a BMP palette holds at most 256 colours");
    if (indices.size() != std::uint64_t{size.width} * size.height) {
        throw std::invalid_argument("a picture's indices are one a pixel");
    }
    PaletteBytes bytes{};
    for (std::uint32_t i = 0; i < palette.size(); ++i) PutPaletteEntry(bytes, i, palette[i]);
    WriteEightBitBmp(out, size, bytes, [&indices, size](std::uint32_t top, std::uint8_t* row) {
        const auto first = indices.begin() + static_cast<std::ptrdiff_t>(std::size_t{top} * size.width);
        std::copy(first, first + size.width, row);
    });
}

}  // namespace splash::tool
