/*
 * Computes test pictures from formulas, turns them into image files in memory, and decodes and
 * compares the results. PNG, JPEG and 24-bit BMP files come from the stb writers, while GIF and
 * the other BMP forms are put together byte by byte. Pixels are interleaved with the top row first
 * and no gaps between rows, and the generators, encoders and comparison all count on that. No
 * state is kept between calls.
 */
#include "TestPictures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "StbLibraries.h"

namespace splash::tool::testing {

namespace {

// Low byte first: 2835 in four bytes is 13 0B 00 00 in hex. size may be at most 4, since a shift
// by 32 is undefined.
void PutLe(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// stb may hand over a file in several parts, so each call adds to the Bytes that context points
// to.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

int Width(const PictureSize& size) { return static_cast<int>(size.width); }
int Height(const PictureSize& size) { return static_cast<int>(size.height); }

}  // namespace

RgbPicture FewColours(PictureSize size, std::uint32_t colours) {
    RgbPicture picture{size, {}};
    for (std::uint32_t y = 0; y < size.height; ++y) {
        for (std::uint32_t x = 0; x < size.width; ++x) {
            // Bands are three pixels wide and move on by five each row. With 4 colours, x = 4 and
            // y = 1 give (1 + 5) % 4 = 2, the colour 74, 233, 209. colours must not be 0, and
            // above 256 the colours repeat.
            const std::uint32_t band = (x / 3 + y * 5) % colours;
            picture.pixels.push_back(static_cast<std::uint8_t>(band * 37));
            picture.pixels.push_back(static_cast<std::uint8_t>(255 - band * 11));
            picture.pixels.push_back(static_cast<std::uint8_t>(band * 101 + 7));
        }
    }
    return picture;
}

RgbPicture ManyColours(PictureSize size) {
    RgbPicture picture{size, {}};
    for (std::uint32_t y = 0; y < size.height; ++y) {
        for (std::uint32_t x = 0; x < size.width; ++x) {
            const double ripple = 20 * std::sin(x * 0.3) * std::cos(y * 0.2);
            // The ripple can push a ramp below 0 or above 255, and converting such a double to a
            // byte is undefined, hence the clamp.
            const auto channel = [](double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)); };
            picture.pixels.push_back(channel(255.0 * x / size.width + ripple));
            picture.pixels.push_back(channel(255.0 * y / size.height - ripple));
            picture.pixels.push_back(channel(128 + 100 * std::sin((x + y) * 0.05)));
        }
    }
    return picture;
}

RgbPicture Flat(PictureSize size, Rgb colour) {
    RgbPicture picture{size, {}};
    for (std::uint64_t i = 0; i < std::uint64_t{size.width} * size.height; ++i) {
        picture.pixels.insert(picture.pixels.end(), {colour.red, colour.green, colour.blue});
    }
    return picture;
}

RgbaPicture Opaque(const RgbPicture& picture) {
    RgbaPicture opaque{picture.size, {}};
    for (std::size_t i = 0; i < picture.pixels.size(); i += 3) {
        opaque.pixels.insert(opaque.pixels.end(), {picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2], 255});
    }
    return opaque;
}

Bytes PngOf(const RgbaPicture& picture) {
    Bytes out;
    if (!stbi_write_png_to_func(Append, &out, Width(picture.size), Height(picture.size), 4, picture.pixels.data(),
                                Width(picture.size) * 4)) {
        throw std::runtime_error("stbi_write_png_to_func failed");
    }
    return out;
}

Bytes JpegOf(const RgbPicture& picture) {
    Bytes out;
    // JPEG loses detail even at quality 95, so the decoded pixels need not equal the input.
    if (!stbi_write_jpg_to_func(Append, &out, Width(picture.size), Height(picture.size), 3, picture.pixels.data(), 95)) {
        throw std::runtime_error("stbi_write_jpg_to_func failed");
    }
    return out;
}

Bytes BmpOf(const RgbPicture& picture) {
    Bytes out;
    if (!stbi_write_bmp_to_func(Append, &out, Width(picture.size), Height(picture.size), 3, picture.pixels.data())) {
        throw std::runtime_error("stbi_write_bmp_to_func failed");
    }
    return out;
}

// Writes valid LZW data without compressing: each index goes out as its own 9-bit code. Width and
// height must fit in 16 bits, and indices should hold one entry per pixel, as the count is not
// checked. Palette entries past 256 are dropped.
Bytes GifOf(PictureSize size, const std::vector<Rgb>& palette, const std::vector<std::uint8_t>& indices,
            std::optional<std::uint8_t> transparent) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe(gif, size.width, 2);
    PutLe(gif, size.height, 2);
    gif.insert(gif.end(), {0xF7, 0, 0});  // a global table of 256 colours
    for (std::size_t i = 0; i < 256; ++i) {
        const Rgb colour = i < palette.size() ? palette[i] : Rgb{};
        gif.insert(gif.end(), {colour.red, colour.green, colour.blue});
    }
    if (transparent) gif.insert(gif.end(), {0x21, 0xF9, 4, 0x01, 0, 0, *transparent, 0});
    gif.push_back(0x2C);
    PutLe(gif, 0, 2);
    PutLe(gif, 0, 2);
    PutLe(gif, size.width, 2);
    PutLe(gif, size.height, 2);
    gif.push_back(0);
    constexpr std::uint32_t kClear = 256, kEnd = 257, kLiteralsBetweenClears = 250;
    gif.push_back(8);  // the least code size: 8-bit literals, 9-bit codes
    Bytes codes;
    std::uint32_t buffer = 0;
    int bits = 0;
    const auto put = [&](std::uint32_t code) {
        // Codes are packed from the low bit up. Clear (256) and then literal 5 emit 0x00 and 0x0B
        // and leave two zero bits waiting for the next code.
        buffer |= code << bits;
        for (bits += 9; bits >= 8; bits -= 8, buffer >>= 8) codes.push_back(static_cast<std::uint8_t>(buffer));
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // A decoder adds a table entry for nearly every code and would move to 10-bit codes once
        // the table reached 512. Clearing after 250 literals stops it at 506.
        if (i % kLiteralsBetweenClears == 0) put(kClear);
        put(indices[i]);
    }
    put(kEnd);
    if (bits > 0) codes.push_back(static_cast<std::uint8_t>(buffer));
    // A sub-block's length is one byte, so 600 bytes go as 255, 255 and 90; the zero pushed after
    // the loop ends the list.
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t count = std::min<std::size_t>(255, codes.size() - at);
        gif.push_back(static_cast<std::uint8_t>(count));
        gif.insert(gif.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                   codes.begin() + static_cast<std::ptrdiff_t>(at + count));
    }
    gif.push_back(0);
    gif.push_back(0x3B);
    return gif;
}

// For bits below 8 or equal to 8, pixels holds palette indices; for 24 and 32 it holds 0xRRGGBB.
// Rows come top first and height is positive in both orders, as topDown only negates the stored
// field.
Bytes HandMadeBmp(std::uint16_t bits, std::int32_t width, std::int32_t height, const std::vector<Rgb>& palette,
                  const std::vector<std::uint32_t>& pixels, bool topDown) {
    const std::uint32_t rows = static_cast<std::uint32_t>(height);
    // Rows are padded to four bytes: 3 pixels of 24 bits take 9 bytes, stored as 12.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * bits + 31) / 32 * 4;
    const std::uint32_t offset = 54 + static_cast<std::uint32_t>(palette.size()) * 4;
    Bytes bmp = {'B', 'M'};
    PutLe(bmp, offset + stride * rows, 4);
    PutLe(bmp, 0, 4);
    PutLe(bmp, offset, 4);
    PutLe(bmp, 40, 4);
    PutLe(bmp, static_cast<std::uint32_t>(width), 4);
    PutLe(bmp, static_cast<std::uint32_t>(topDown ? -height : height), 4);
    PutLe(bmp, 1, 2);
    PutLe(bmp, bits, 2);
    PutLe(bmp, 0, 4);
    PutLe(bmp, stride * rows, 4);
    PutLe(bmp, 2835, 4);
    PutLe(bmp, 2835, 4);
    PutLe(bmp, static_cast<std::uint32_t>(palette.size()), 4);
    PutLe(bmp, 0, 4);
    for (const Rgb& colour : palette) bmp.insert(bmp.end(), {colour.blue, colour.green, colour.red, 0});
    for (std::uint32_t stored = 0; stored < rows; ++stored) {
        const std::uint32_t y = topDown ? stored : rows - 1 - stored;
        Bytes row(stride, 0);
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width); ++x) {
            const std::uint32_t value = pixels[std::size_t{y} * static_cast<std::uint32_t>(width) + x];
            if (bits >= 24) {
                const std::size_t at = std::size_t{x} * (bits / 8);
                row[at] = static_cast<std::uint8_t>(value);  // blue
                row[at + 1] = static_cast<std::uint8_t>(value >> 8);
                row[at + 2] = static_cast<std::uint8_t>(value >> 16);
            } else {
                const std::uint32_t bit = x * bits;
                // The leftmost pixel takes the highest bits: at 4 bits, indices 3 and 10 make
                // 0x3A. A value wider than bits would spill into its neighbour.
                row[bit / 8] |= static_cast<std::uint8_t>(value << (8 - bits - bit % 8));
            }
        }
        bmp.insert(bmp.end(), row.begin(), row.end());
    }
    return bmp;
}

std::optional<RgbPicture> Decoded(const Bytes& file) {
    int width = 0, height = 0, channels = 0;
    // The final 3 makes stb convert to RGB whatever the file holds; channels receives the file's
    // own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 3);
    if (pixels == nullptr) return std::nullopt;
    RgbPicture picture{{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}, {}};
    picture.pixels.assign(pixels, pixels + std::size_t(width) * height * 3);
    stbi_image_free(pixels);
    return picture;
}

double Psnr(const RgbPicture& a, const RgbPicture& b) {
    if (a.size != b.size) throw std::invalid_argument("pictures of two sizes");
    double squares = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const double difference = double(a.pixels[i]) - double(b.pixels[i]);
        squares += difference * difference;
    }
    // Equal pictures would divide by zero below. Otherwise the mean is taken over channel values,
    // so a difference of 5 everywhere gives 10 * log10(65025 / 25), about 34.2 dB.
    if (squares == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(a.pixels.size())));
}

}  // namespace splash::tool::testing
