#include <gtest/gtest.h>

#include "PictureFitting.h"
#include "support/TestPictures.h"

namespace splash::tool {
namespace {

using testing::Flat;
using testing::Opaque;

TEST(FitInside, KeepsTheAspectAndMeetsTheBoxOnOneSide) {
    const struct {
        PictureSize picture, box, fitted;
    } cases[] = {
        {{1024, 768}, {800, 480}, {640, 480}},   // taller than the box: its height
        {{1920, 1080}, {800, 480}, {800, 450}},  // wider: its width
        {{1600, 960}, {800, 480}, {800, 480}},   // the same aspect
        {{100, 60}, {800, 480}, {800, 480}},     // smaller: scaled up
        {{3, 2}, {8, 8}, {8, 5}},                // 5.33 rounds to 5
        {{5, 3}, {8, 8}, {8, 5}},                // 4.8 rounds to 5
        {{1, 1000}, {800, 480}, {1, 480}},       // never below a pixel
        {{10000, 1}, {800, 480}, {800, 1}},
        {{800, 480}, {800, 480}, {800, 480}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitInside(c.picture, c.box), c.fitted)
            << c.picture.width << "x" << c.picture.height << " in " << c.box.width << "x" << c.box.height;
    }
}

TEST(PlaceInside, CentresThePictureTheOddPixelToTheRightAndTheBottom) {
    const Placement letterbox = PlaceInside({1920, 1080}, {800, 481});
    EXPECT_EQ(letterbox.size, (PictureSize{800, 450}));
    EXPECT_EQ(letterbox.left, 0u);
    EXPECT_EQ(letterbox.top, 15u);
    EXPECT_EQ(letterbox.BorderPixels({800, 481}), 800u * 31);
    const Placement pillarbox = PlaceInside({3, 4}, {9, 4});
    EXPECT_EQ(pillarbox.size, (PictureSize{3, 4}));
    EXPECT_EQ(pillarbox.left, 3u);
    EXPECT_EQ(pillarbox.top, 0u);
}

// Transparency is laid on the background: a straight blend, rounded.
TEST(OnBackground, BlendsEachPixelByItsOpacity) {
    const RgbaPicture picture{{4, 1}, {255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 128, 200, 100, 0, 64}};
    const RgbPicture laid = OnBackground(picture, {0, 0, 100});
    EXPECT_EQ(laid.pixels, (std::vector<std::uint8_t>{0, 0, 100, 255, 255, 255, 128, 128, 178, 50, 25, 75}));
}

// A flat colour stays exactly that colour at any scale, and the border is the background.
TEST(FittedOnScreen, ScalesAndFillsTheRestWithTheBackground) {
    const Rgb red{200, 30, 40}, background{1, 2, 3};
    const PictureSize screen{9, 7};
    const RgbaPicture picture = Opaque(Flat({2, 1}, red));
    const Placement placement = PlaceInside(picture.size, screen);
    ASSERT_EQ(placement.size, (PictureSize{9, 5}));
    ASSERT_EQ(placement.top, 1u);
    const RgbPicture laid = FittedOnScreen(picture, screen, placement, background);
    ASSERT_EQ(laid.size, screen);
    for (std::uint32_t y = 0; y < 7; ++y) {
        for (std::uint32_t x = 0; x < 9; ++x) {
            EXPECT_EQ(laid.At(x, y), y >= 1 && y < 6 ? red : background) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace splash::tool
