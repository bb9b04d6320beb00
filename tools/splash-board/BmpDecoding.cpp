#include "BmpDecoding.h"

#include <optional>
#include <string>

#include "BmpFile.h"
#include "text/CountText.h"
#include "text/PictureHeader.h"

namespace splash::tool {

namespace {

[[noreturn]] void NotShown(const std::string& why) {
    throw BmpNotShown(why + ": not shown");
}

std::string CompressionName(std::uint32_t compression) {
    switch (compression) {
        case 1: return "RLE8";
        case 2: return "RLE4";
        case 3: return "BI_BITFIELDS";
        case 4: return "JPEG";
        case 5: return "PNG";
        default: return "compression " + std::to_string(compression);
    }
}

}  // namespace

RgbPicture DecodeBmp(std::span<const std::uint8_t> file) {
    const std::optional<text::BmpFacts> facts = text::ReadBmpFacts(file);
    if (file.size() < kBmpHeaderBytes || !facts) NotShown("no BMP header");
    const std::uint32_t pixelsAt = text::BmpField32(file, 10);
    const std::uint32_t infoBytes = text::BmpField32(file, 14);
    if (infoBytes < kBmpInfoHeaderBytes) {
        NotShown("a header of " + std::to_string(infoBytes) + " bytes, not a BITMAPINFOHEADER");
    }
    const std::int32_t width = facts->width;
    const std::int32_t height = facts->height;
    const std::uint16_t bits = facts->bitsPerPixel;
    const std::uint32_t compression = text::BmpField32(file, 30);
    const std::uint32_t coloursUsed = text::BmpField32(file, 46);

    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        NotShown(text::CountText(bits, "bit", "bits") + " a pixel");
    }
    if (compression != 0) NotShown(CompressionName(compression) + "-compressed pixels");
    const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
    if (width <= 0 || rows == 0 || width > std::int32_t{kMaxSampleSide} || rows > kMaxSampleSide) {
        NotShown("a size of " + std::to_string(width) + "x" + std::to_string(height) + " pixels (sides of 1 to " +
                 std::to_string(kMaxSampleSide) + " are shown)");
    }

    // A palette: the colours the header says it uses, else all that the bits can index.
    std::vector<Rgb> palette;
    if (bits <= 8) {
        const std::uint32_t indexable = 1u << bits;
        const std::uint32_t colours = coloursUsed == 0 || coloursUsed > indexable ? indexable : coloursUsed;
        const std::uint64_t paletteAt = kBmpFileHeaderBytes + std::uint64_t{infoBytes};
        if (paletteAt + std::uint64_t{colours} * 4 > file.size()) {
            NotShown("a palette of " + std::to_string(colours) + " colours that runs past the picture's " +
                     std::to_string(file.size()) + " bytes");
        }
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::size_t at = static_cast<std::size_t>(paletteAt) + i * 4;
            palette.push_back({file[at + 2], file[at + 1], file[at]});
        }
    }
    const std::uint64_t stride = (std::uint64_t{static_cast<std::uint32_t>(width)} * bits + 31) / 32 * 4;
    if (pixelsAt + stride * static_cast<std::uint64_t>(rows) > file.size()) {
        NotShown(std::to_string(rows) + " rows of " + std::to_string(stride) + " bytes from byte " +
                 std::to_string(pixelsAt) + " that run past the picture's " + std::to_string(file.size()) + " bytes");
    }

    RgbPicture picture;
    picture.size = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(rows)};
    picture.pixels.resize(std::size_t{picture.size.width} * picture.size.height * 3);
    for (std::uint32_t y = 0; y < picture.size.height; ++y) {
        // A positive height stores the bottom row first.
        const std::uint32_t stored = height > 0 ? picture.size.height - 1 - y : y;
        const std::uint8_t* row = file.data() + pixelsAt + stride * stored;
        std::uint8_t* out = picture.pixels.data() + std::size_t{y} * picture.size.width * 3;
        for (std::uint32_t x = 0; x < picture.size.width; ++x, out += 3) {
            Rgb colour;
            if (bits == 24 || bits == 32) {
                const std::uint8_t* pixel = row + std::size_t{x} * (bits / 8);
                colour = {pixel[2], pixel[1], pixel[0]};
            } else {
                // The first pixel of a byte is in its highest bits.
                const std::uint32_t bit = x * bits;
                const unsigned index = row[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1);
                if (index < palette.size()) colour = palette[index];
            }
            out[0] = colour.red;
            out[1] = colour.green;
            out[2] = colour.blue;
        }
    }
    return picture;
}

}  // namespace splash::tool
