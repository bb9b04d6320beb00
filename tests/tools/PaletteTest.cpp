#include <gtest/gtest.h>

#include <algorithm>

#include <algorithm>
#include <set>

#include "Palette.h"
#include "support/TestPictures.h"

namespace splash::tool {
namespace {

using testing::FewColours;
using testing::ManyColours;
using testing::Psnr;

std::uint32_t KeyOf(Rgb c) { return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue; }

RgbPicture FromPalette(PictureSize size, const std::vector<Rgb>& palette, const std::vector<std::uint8_t>& indices) {
    RgbPicture picture{size, {}};
    for (const std::uint8_t index : indices) {
        const Rgb c = palette.at(index);
        picture.pixels.insert(picture.pixels.end(), {c.red, c.green, c.blue});
    }
    return picture;
}

TEST(CountColours, CountsEachDistinctColourInColourOrder) {
    const RgbPicture picture{{2, 2}, {9, 9, 9, 1, 2, 3, 9, 9, 9, 1, 2, 4}};
    const std::vector<ColourCount> counts = CountColours(picture);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0].colour, (Rgb{1, 2, 3}));
    EXPECT_EQ(counts[1].colour, (Rgb{1, 2, 4}));
    EXPECT_EQ(counts[2].colour, (Rgb{9, 9, 9}));
    EXPECT_EQ(counts[0].pixels + counts[1].pixels, 2u);
    EXPECT_EQ(counts[2].pixels, 2u);
}

// No more colours than the palette holds: every one kept, every pixel exact.
TEST(ChoosePalette, KeepsEveryColourOfAPictureOfNoMoreThanItHolds) {
    for (const std::uint32_t colours : {1u, 2u, 255u, 256u}) {
        const RgbPicture picture = FewColours({97, 61}, colours);
        const std::vector<Rgb> palette = ChoosePalette(CountColours(picture), 256);
        EXPECT_EQ(palette.size(), colours);
        const RgbPicture mapped = FromPalette(picture.size, palette, MapToPalette(picture, palette));
        EXPECT_EQ(mapped.pixels, picture.pixels) << colours << " colours";
    }
}

TEST(ChoosePalette, GivesAsManyDistinctColoursAsAskedForAlwaysTheSame) {
    const RgbPicture picture = ManyColours({160, 120});
    ASSERT_GT(CountColours(picture).size(), 5000u);
    for (const std::size_t colours : {1u, 16u, 255u, 256u}) {
        const std::vector<Rgb> palette = ChoosePalette(CountColours(picture), colours);
        EXPECT_EQ(palette.size(), colours);
        std::set<std::uint32_t> distinct;
        for (const Rgb c : palette) distinct.insert(KeyOf(c));
        EXPECT_EQ(distinct.size(), colours) << "no colour twice";
        EXPECT_TRUE(std::is_sorted(palette.begin(), palette.end(), [](Rgb a, Rgb b) { return KeyOf(a) < KeyOf(b); }));
        EXPECT_EQ(ChoosePalette(CountColours(picture), colours), palette);
    }
}

// A smooth picture that spreads over the whole colour cube, the hard case for
// a palette: the chosen colours stand much closer than an even grid of as
// many (6 reds x 7 greens x 6 blues).
TEST(ChoosePalette, StandsCloserThanAnEvenGridOfAsManyColours) {
    const RgbPicture picture = ManyColours({160, 120});
    std::vector<Rgb> grid;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 7; ++g) {
            for (int b = 0; b < 6; ++b) {
                grid.push_back({static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 255 / 6),
                                static_cast<std::uint8_t>(b * 51)});
            }
        }
    }
    const std::vector<Rgb> palette = ChoosePalette(CountColours(picture), grid.size());
    const double chosen = Psnr(picture, FromPalette(picture.size, palette, MapToPalette(picture, palette)));
    const double even = Psnr(picture, FromPalette(picture.size, grid, MapToPalette(picture, grid)));
    EXPECT_GT(chosen, even + 5.0) << "chosen " << chosen << " dB, even grid " << even << " dB";
}

// Each pixel takes the palette colour nearest to it, the first of two as near.
TEST(MapToPalette, TakesTheNearestColourAndTheFirstOfTwoAsNear) {
    // Two pairs as near to a colour between them: the first of each pair is
    // taken, even where the second lies first in the search's order (less green).
    const std::vector<Rgb> palette = {{0, 0, 0}, {10, 0, 0}, {0, 210, 0}, {0, 190, 0}, {255, 255, 255}};
    const RgbPicture picture{{6, 1}, {4, 0, 0, 5, 0, 0, 6, 0, 0, 0, 200, 0, 200, 200, 200, 0, 195, 0}};
    EXPECT_EQ(MapToPalette(picture, palette), (std::vector<std::uint8_t>{0, 0, 1, 2, 4, 3}));
}

TEST(MapToPalette, AgreesWithASearchOfEveryColour) {
    const RgbPicture picture = ManyColours({64, 48});
    const std::vector<Rgb> palette = ChoosePalette(CountColours(picture), 40);
    const std::vector<std::uint8_t> indices = MapToPalette(picture, palette);
    for (std::uint32_t y = 0; y < 48; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            const Rgb c = picture.At(x, y);
            std::size_t best = 0;
            int bestDistance = 1 << 30;
            for (std::size_t i = 0; i < palette.size(); ++i) {
                const int r = c.red - palette[i].red, g = c.green - palette[i].green, b = c.blue - palette[i].blue;
                if (r * r + g * g + b * b < bestDistance) {
                    bestDistance = r * r + g * g + b * b;
                    best = i;
                }
            }
            ASSERT_EQ(indices[std::size_t{y} * 64 + x], best) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace splash::tool
