// show's reading of a BMP's pixels, on BMPs laid down field by field.
#include <gtest/gtest.h>

#include <string>

#include "BmpDecoding.h"
#include "BmpFile.h"
#include "support/TestPictures.h"

namespace splash::tool {
namespace {

using testing::Bytes;
using testing::HandMadeBmp;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{};

// Flattens a picture row by row from the top, so that a whole picture compares with one list.
std::vector<Rgb> Pixels(const RgbPicture& picture) {
    std::vector<Rgb> pixels;
    for (std::uint32_t y = 0; y < picture.size.height; ++y) {
        for (std::uint32_t x = 0; x < picture.size.width; ++x) pixels.push_back(picture.At(x, y));
    }
    return pixels;
}

struct Depth {
    const char* name;
    std::uint16_t bits;
    std::vector<Rgb> palette;
    // Runs parallel to the test's colour list: entry 0 is what a red pixel stores, entry 1 a green
    // one, and so on to black.
    std::vector<std::uint32_t> stored;  // what HandMadeBmp packs for each pixel
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Depth;
// failures then show the name instead of raw bytes.
void PrintTo(const Depth& depth, std::ostream* out) { *out << depth.name; }

class BmpDepthTest : public ::testing::TestWithParam<Depth> {};

// A 5x3 picture (rows padded at every depth): red, green, blue, white and
// black in the top row, each row after it moved one place to the left.
TEST_P(BmpDepthTest, GivesEveryPixelTopRowFirstWhicheverWayTheRowsAreStored) {
    const std::vector<Rgb> colours = {kRed, kGreen, kBlue, kWhite, kBlack};
    std::vector<std::uint32_t> stored;
    std::vector<Rgb> expected;
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) {
            // Row 1 starts at green and row 2 at blue. As no two rows are alike, a picture decoded
            // upside down cannot pass.
            const std::uint32_t which = (x + y) % 5;
            stored.push_back(GetParam().stored[which]);
            expected.push_back(colours[which]);
        }
    }
    for (const bool topDown : {false, true}) {
        const RgbPicture picture = DecodeBmp(HandMadeBmp(GetParam().bits, 5, 3, GetParam().palette, stored, topDown));
        EXPECT_EQ(picture.size, (PictureSize{5, 3}));
        EXPECT_EQ(Pixels(picture), expected) << (topDown ? "top down" : "bottom up");
    }
}

// The palette's order is not the colours': an index is looked up, not taken as a colour.
const std::vector<Rgb> kFivePalette = {kBlack, kBlue, kWhite, kRed, kGreen};

// In the palette red is entry 3, green 4, blue 1, white 2 and black 0, hence the stored values 3,
// 4, 1, 2, 0. The deeper formats have no palette and store the colour itself as 0xRRGGBB.
INSTANTIATE_TEST_SUITE_P(
    Depths, BmpDepthTest,
    ::testing::Values(
        Depth{"Eight", 8, kFivePalette, {3, 4, 1, 2, 0}},
        Depth{"Four", 4, kFivePalette, {3, 4, 1, 2, 0}},
        Depth{"TwentyFour", 24, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000}},
        Depth{"ThirtyTwo", 32, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ten pixels spill into a second byte: the first eight are 10011101, or 0x9D, and the last two sit
// in the top bits of the next.
TEST(BmpDecoding, OneBitAPixelTakesTheHighestBitFirst) {
    const RgbPicture picture = DecodeBmp(HandMadeBmp(1, 10, 1, {kBlack, kWhite}, {1, 0, 0, 1, 1, 1, 0, 1, 0, 1}));
    EXPECT_EQ(Pixels(picture), (std::vector<Rgb>{kWhite, kBlack, kBlack, kWhite, kWhite, kWhite, kBlack, kWhite,
                                                 kBlack, kWhite}));
}

TEST(BmpDecoding, AnIndexPastThePalettesColoursShowsBlack) {
    // With two colours, 2 is the first index without an entry and 255 the largest a byte can hold.
    const RgbPicture picture = DecodeBmp(HandMadeBmp(8, 3, 1, {kRed, kGreen}, {1, 2, 255}));
    EXPECT_EQ(Pixels(picture), (std::vector<Rgb>{kGreen, kBlack, kBlack}));
}

// The sample, as it is written: so small a picture is all white border.
TEST(BmpDecoding, ReadsTheSample) {
    const RgbPicture sample = DecodeBmp(SampleBmp(4, 2));
    EXPECT_EQ(Pixels(sample), std::vector<Rgb>(8, kWhite));
}

// One way to spoil a good BMP, with the exact message expected. The spoiler is a plain function
// pointer, so its lambda cannot capture anything.
struct Unshown {
    const char* name;
    void (*spoil)(Bytes&);
    const char* why;
};

void PrintTo(const Unshown& unshown, std::ostream* out) { *out << unshown.name; }

class BmpNotShownTest : public ::testing::TestWithParam<Unshown> {};

TEST_P(BmpNotShownTest, SaysWhy) {
    // The good picture takes 70 bytes: 14 and 40 of headers, 8 of palette, then two rows of 4 from
    // byte 62. The expected messages quote these numbers, so changing this picture changes them.
    Bytes bmp = HandMadeBmp(8, 4, 2, {kRed, kGreen}, {0, 1, 0, 1, 1, 0, 1, 0});
    GetParam().spoil(bmp);
    try {
        DecodeBmp(bmp);
        // Reached only if nothing was thrown; an exception of another type is not caught here and
        // fails the test as well.
        FAIL() << "shown";
    } catch (const BmpNotShown& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().why);
    }
}

// The spoilers overwrite little-endian header fields by offset: 10 is where the pixels start, 14
// the header size, 18 the width, 28 the bits a pixel, 30 the compression and 46 the palette's
// colour count. TooWide writes 0x01 and 0x80, which read as 0x8001, or 32769, one past the limit.
INSTANTIATE_TEST_SUITE_P(
    Pictures, BmpNotShownTest,
    ::testing::Values(
        Unshown{"SixteenBits", [](Bytes& b) { b[28] = 16; }, "16 bits a pixel: not shown"},
        Unshown{"TwoBits", [](Bytes& b) { b[28] = 2; }, "2 bits a pixel: not shown"},
        Unshown{"RunLengthEncoded", [](Bytes& b) { b[30] = 1; }, "RLE8-compressed pixels: not shown"},
        Unshown{"BitFields", [](Bytes& b) { b[30] = 3; }, "BI_BITFIELDS-compressed pixels: not shown"},
        Unshown{"CoreHeader", [](Bytes& b) { b[14] = 12; }, "a header of 12 bytes, not a BITMAPINFOHEADER: not shown"},
        Unshown{"NoWidth", [](Bytes& b) { b[18] = 0; },
                "a size of 0x2 pixels (sides of 1 to 32768 are shown): not shown"},
        Unshown{"TooWide", [](Bytes& b) { b[18] = 0x01; b[19] = 0x80; },
                "a size of 32769x2 pixels (sides of 1 to 32768 are shown): not shown"},
        Unshown{"RowsPastTheEnd", [](Bytes& b) { b.resize(b.size() - 1); },
                "2 rows of 4 bytes from byte 62 that run past the picture's 69 bytes: not shown"},
        Unshown{"PalettePastTheEnd", [](Bytes& b) { b[46] = 200; b[10] = 0; },
                "a palette of 200 colours that runs past the picture's 70 bytes: not shown"},
        Unshown{"NoBm", [](Bytes& b) { b[1] = 'A'; }, "no BMP header: not shown"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splash::tool
