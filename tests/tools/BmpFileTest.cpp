#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "BmpFile.h"
#include "text/PictureHeader.h"

namespace splash::tool {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

std::uint32_t Le32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

TEST(SampleBmp, ThreeByTwoHasExactHeadersAndPaddedRows) {
    const Bytes bmp = SampleBmp(3, 2);
    // 14 + 40 header bytes, 1024 palette bytes, two rows of 3 pixels padded to 4.
    ASSERT_EQ(bmp.size(), 1086u);
    const Bytes headers = {
        'B',  'M',  0x3E, 0x04, 0x00, 0x00,              // file size 1086
        0x00, 0x00, 0x00, 0x00,                          // reserved
        0x36, 0x04, 0x00, 0x00,                          // pixels at 1078
        0x28, 0x00, 0x00, 0x00,                          // BITMAPINFOHEADER, 40 bytes
        0x03, 0x00, 0x00, 0x00,                          // width 3
        0x02, 0x00, 0x00, 0x00,                          // height 2, positive: bottom up
        0x01, 0x00,                                      // one plane
        0x08, 0x00,                                      // 8 bits a pixel
        0x00, 0x00, 0x00, 0x00,                          // BI_RGB
        0x08, 0x00, 0x00, 0x00,                          // 8 bytes of pixels
        0x13, 0x0B, 0x00, 0x00,                          // 2835 pixels a metre
        0x13, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,  // 256 colours used
        0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(Slice(bmp, 0, 54), headers);
    EXPECT_EQ(BmpHeaders(3, 2), headers);
    // So small a picture is all border: white, each row padded with one zero byte.
    EXPECT_EQ(Slice(bmp, 1078, 8), (Bytes{0xFD, 0xFD, 0xFD, 0x00, 0xFD, 0xFD, 0xFD, 0x00}));
    EXPECT_EQ(Slice(bmp, 54 + 253 * 4, 4), (Bytes{0xFF, 0xFF, 0xFF, 0x00}));
}

TEST(SampleBmp, PaletteEntriesKeepTheirFourthByteZero) {
    const Bytes bmp = SampleBmp(1, 1);
    for (std::size_t entry = 0; entry < 256; ++entry) {
        EXPECT_EQ(bmp[54 + entry * 4 + 3], 0x00) << "palette entry " << entry;
    }
}

TEST(SampleBmp, SizesAndPaddingFollowTheWidth) {
    struct Case {
        std::uint32_t width, height, stride, fileBytes;
    };
    const Case cases[] = {
        {1, 1, 4, 1082},
        {4, 1, 4, 1082},
        {5, 3, 8, 1102},
        {7, 2, 8, 1094},
        {8, 2, 8, 1094},
        {640, 480, 640, 308278},
        {1920, 1080, 1920, 2074678},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(BmpRowStride(c.width), c.stride);
        EXPECT_EQ(BmpFileBytes(c.width, c.height), c.fileBytes);
        if (c.fileBytes > 400000) continue;
        const Bytes bmp = SampleBmp(c.width, c.height);
        ASSERT_EQ(bmp.size(), c.fileBytes);
        EXPECT_EQ(Le32(bmp, 2), c.fileBytes);
        EXPECT_EQ(Le32(bmp, 34), c.stride * c.height);
        for (std::uint32_t row = 0; row < c.height; ++row) {
            for (std::uint32_t pad = c.width; pad < c.stride; ++pad) {
                EXPECT_EQ(bmp[1078 + row * c.stride + pad], 0x00) << "row " << row << " pad " << pad;
            }
        }
    }
}

TEST(SampleBmp, FullHdIsAboutTwoMegabytesAndAlwaysTheSame) {
    const Bytes first = SampleBmp(1920, 1080);
    EXPECT_EQ(first.size(), 2074678u);
    EXPECT_EQ(first, SampleBmp(1920, 1080));
}

TEST(SampleBmp, RowsRunBottomUp) {
    // The gradient darkens towards the top left, so the first stored row (the
    // bottom of the picture) holds higher colour indices than the last one.
    const std::uint32_t width = 200, height = 100;
    const Bytes bmp = SampleBmp(width, height);
    const std::size_t firstRow = 1078 + 10 * std::size_t{width};
    const std::size_t lastRow = 1078 + (height - 1 - 10) * std::size_t{width};
    const std::uint8_t bottom = bmp[firstRow + 60], top = bmp[lastRow + 60];
    EXPECT_LT(top, bottom);
    EXPECT_LT(bottom, 192) << "a gradient colour, not the border or a diagonal";
}

TEST(SampleBmp, RefusesSidesOutOfRange) {
    EXPECT_THROW(BmpHeaders(0, 5), std::invalid_argument);
    EXPECT_THROW(BmpHeaders(5, 0), std::invalid_argument);
    EXPECT_THROW(BmpHeaders(kMaxSampleSide + 1, 1), std::invalid_argument);
}

// A made picture is laid out as the sample: the same headers, its colours
// first in the palette and black after them, rows bottom up and padded.
TEST(IndexedBmp, ThreeByTwoHasTheSamplesHeadersItsPaletteAndItsRowsBottomUp) {
    std::ostringstream out;
    WriteIndexedBmp(out, {3, 2}, {{10, 20, 30}, {200, 100, 0}}, {0, 1, 1, /* bottom row */ 1, 0, 0});
    const std::string text = std::move(out).str();
    const Bytes bmp(text.begin(), text.end());
    ASSERT_EQ(bmp.size(), 1086u);
    EXPECT_EQ(Slice(bmp, 0, 54), BmpHeaders(3, 2));
    EXPECT_EQ(Slice(bmp, 54, 12), (Bytes{30, 20, 10, 0, 0, 100, 200, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Slice(bmp, 54 + 255 * 4, 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Slice(bmp, 1078, 8), (Bytes{1, 0, 0, 0x00, 0, 1, 1, 0x00}));
}

TEST(IndexedBmp, RefusesMoreThan256ColoursOrAnIndexTooFewOrTooMany) {
    std::ostringstream out;
    EXPECT_THROW(WriteIndexedBmp(out, {1, 1}, std::vector<Rgb>(257), {0}), std::invalid_argument);
    EXPECT_THROW(WriteIndexedBmp(out, {2, 1}, {Rgb{}}, {0}), std::invalid_argument);
    EXPECT_THROW(WriteIndexedBmp(out, {0, 1}, {Rgb{}}, {}), std::invalid_argument);
    EXPECT_EQ(out.str(), "");
}

TEST(BmpDeclaredSize, ReadsTheLittleEndianSizeAfterBm) {
    EXPECT_EQ(text::BmpDeclaredSize(Bytes{'B', 'M', 0x36, 0x86, 0x1F, 0x00}), 0x1F8636u);
    EXPECT_EQ(text::BmpDeclaredSize(Bytes{'B', 'M', 0xFF, 0xFF, 0xFF, 0xFF, 0x00}), 0xFFFFFFFFu);
    EXPECT_EQ(text::BmpDeclaredSize(Bytes{'B', 'A', 0x36, 0x86, 0x1F, 0x00}), std::nullopt);
    EXPECT_EQ(text::BmpDeclaredSize(Bytes{'M', 'B', 0x36, 0x86, 0x1F, 0x00}), std::nullopt);
    EXPECT_EQ(text::BmpDeclaredSize(Bytes{'b', 'm', 0x36, 0x86, 0x1F, 0x00}), std::nullopt);
    EXPECT_EQ(text::BmpDeclaredSize(Bytes{'B', 'M', 0x36, 0x86, 0x1F}), std::nullopt);
    EXPECT_EQ(text::BmpDeclaredSize(Bytes{}), std::nullopt);
}

}  // namespace
}  // namespace splash::tool
