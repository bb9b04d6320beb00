// splash-board picture as a program: from small pictures of each kind it
// reads, the exact BMP the board wants, read back by a decoder of its own.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "support/HandBuiltBoard.h"
#include "support/TestPictures.h"
#include "support/ToolRunner.h"

namespace splash::tool {
namespace {

using testing::Bytes;
using testing::Decoded;
using testing::FewColours;
using testing::Flat;
using testing::HandBuiltBoard;
using testing::ManyColours;
using testing::Opaque;
using testing::Psnr;
using testing::ReadWholeFile;
using testing::RunTool;
using testing::ToolResult;
using testing::WriteWholeFile;

std::uint32_t HeaderWord(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

class PictureCommandTest : public ::testing::Test {
protected:
    std::string Put(const std::string& name, const Bytes& bytes) const {
        const std::string path = File(name);
        WriteWholeFile(path, bytes);
        return path;
    }
    std::string File(const std::string& name) const { return (home_.scratch() / name).string(); }
    ToolResult Run(const std::vector<std::string>& args) const { return RunTool(args, home_.scratch()); }

    // Runs picture IN OUT with `options` and reads OUT back; the run must succeed.
    RgbPicture Made(const std::string& in, const std::vector<std::string>& options = {}) const {
        std::vector<std::string> args = {"picture", in, File("out.bmp")};
        args.insert(args.end(), options.begin(), options.end());
        const ToolResult run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::optional<RgbPicture> made = Decoded(ReadWholeFile(File("out.bmp")));
        if (!made) {
            ADD_FAILURE() << "the BMP does not decode";
            return {};
        }
        return *made;
    }

    HandBuiltBoard home_{1};
};

// What the boot loader reads byte for byte: "BM", the sizes, BI_RGB, 8 bits,
// a 256-entry palette, rows bottom up (a positive height).
TEST_F(PictureCommandTest, WritesAnEightBitUncompressedBottomUpBmpWithAFullPalette) {
    const std::string in = Put("in.png", testing::PngOf(Opaque(FewColours({7, 5}, 3))));
    const ToolResult run = Run({"picture", in, File("out.bmp")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "wrote " + File("out.bmp") + ": 7x5, 8 bits a pixel, 3 colours, 1118 bytes\n");
    const Bytes bmp = ReadWholeFile(File("out.bmp"));
    ASSERT_EQ(bmp.size(), 1118u);
    EXPECT_EQ(Bytes(bmp.begin(), bmp.begin() + 54), BmpHeaders(7, 5));
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(HeaderWord(bmp, 2), 1118u);   // the file's size
    EXPECT_EQ(HeaderWord(bmp, 10), 1078u);  // the pixels after 54 header and 1024 palette bytes
    EXPECT_EQ(HeaderWord(bmp, 14), 40u);    // BITMAPINFOHEADER
    EXPECT_EQ(HeaderWord(bmp, 18), 7u);
    EXPECT_EQ(HeaderWord(bmp, 22), 5u);     // positive: bottom up
    EXPECT_EQ(bmp[28], 8);
    EXPECT_EQ(HeaderWord(bmp, 30), 0u);     // BI_RGB
    EXPECT_EQ(HeaderWord(bmp, 46), 256u);   // palette entries
    // The bottom row first: its first pixel is the picture's bottom-left one.
    const RgbPicture source = FewColours({7, 5}, 3);
    const Rgb bottomLeft = source.At(0, 4);
    const std::uint8_t index = bmp[1078];
    EXPECT_EQ((Rgb{bmp[54 + index * 4 + 2], bmp[54 + index * 4 + 1], bmp[54 + index * 4]}), bottomLeft);
}

struct Kind {
    const char* name;
    Bytes (*file)(const RgbPicture&);
    double leastPsnr;  // infinite: exact
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class PictureKindTest : public PictureCommandTest, public ::testing::WithParamInterface<Kind> {};

// A picture of no more than 256 colours comes out exact, whatever its kind;
// a JPEG's own pixels are already many colours.
TEST_P(PictureKindTest, ComesOutExactWhenItHasNoMoreThan256Colours) {
    const RgbPicture picture = FewColours({45, 31}, 256);
    const Bytes file = GetParam().file(picture);
    const RgbPicture expected = std::isinf(GetParam().leastPsnr) ? picture : *Decoded(file);
    const RgbPicture made = Made(Put("in", file));
    ASSERT_EQ(made.size, picture.size);
    if (std::isinf(GetParam().leastPsnr)) {
        EXPECT_EQ(made.pixels, expected.pixels);
    } else {
        EXPECT_GT(Psnr(expected, made), GetParam().leastPsnr);
    }
}

constexpr double kExact = INFINITY;

INSTANTIATE_TEST_SUITE_P(
    Kinds, PictureKindTest,
    ::testing::Values(
        Kind{"Png", [](const RgbPicture& p) { return testing::PngOf(Opaque(p)); }, kExact},
        Kind{"Bmp", [](const RgbPicture& p) { return testing::BmpOf(p); }, kExact},
        Kind{"Gif",
             [](const RgbPicture& p) {
                 std::vector<Rgb> palette;
                 std::vector<std::uint8_t> indices;
                 for (std::uint32_t y = 0; y < p.size.height; ++y) {
                     for (std::uint32_t x = 0; x < p.size.width; ++x) {
                         const Rgb c = p.At(x, y);
                         const auto found = std::find(palette.begin(), palette.end(), c);
                         indices.push_back(static_cast<std::uint8_t>(found - palette.begin()));
                         if (found == palette.end()) palette.push_back(c);
                     }
                 }
                 return testing::GifOf(p.size, palette, indices);
             },
             kExact},
        Kind{"Jpeg", [](const RgbPicture& p) { return testing::JpegOf(p); }, 32.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture that spreads over the whole colour cube (a photo's colours keep
// closer together: bench/picture-psnr.sh measures those).
TEST_F(PictureCommandTest, APictureOfThousandsOfColoursComesOutClose) {
    const RgbPicture photo = ManyColours({120, 90});
    EXPECT_GT(Psnr(photo, Made(Put("in.png", testing::PngOf(Opaque(photo))))), 33.0);
}

// Fitted inside --size: the aspect kept, the rest exactly the background.
TEST_F(PictureCommandTest, FitsInsideTheSizeAndFillsTheRestWithTheBackground) {
    const Rgb red{220, 20, 60}, background{0x33, 0x66, 0x99};
    const struct {
        const char* name;
        PictureSize picture;
        std::uint32_t left, top, width, height;  // where it stands on the 8x8 screen
        const char* said;
    } cases[] = {
        {"letterbox", {4, 2}, 0, 2, 8, 4, "4x2 fitted as 8x4, the rest #336699"},
        {"pillarbox", {2, 4}, 2, 0, 4, 8, "2x4 fitted as 4x8, the rest #336699"},
        {"same aspect", {16, 16}, 0, 0, 8, 8, "16x16 fitted as 8x8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Put("in.png", testing::PngOf(Opaque(Flat(c.picture, red))));
        const ToolResult run = Run({"picture", in, File("out.bmp"), "--size", "8x8", "--background", "#336699"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "wrote " + File("out.bmp") + ": 8x8, 8 bits a pixel, " +
                               (c.width == 8 && c.height == 8 ? "1 colour" : "2 colours") + ", 1142 bytes (" + c.said +
                               ")\n");
        const RgbPicture made = *Decoded(ReadWholeFile(File("out.bmp")));
        ASSERT_EQ(made.size, (PictureSize{8, 8}));
        for (std::uint32_t y = 0; y < 8; ++y) {
            for (std::uint32_t x = 0; x < 8; ++x) {
                const bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
                EXPECT_EQ(made.At(x, y), inside ? red : background) << x << "," << y;
            }
        }
    }
}

// A photo of many colours keeps the border's colour exactly: the background
// has a palette entry of its own.
TEST_F(PictureCommandTest, ABorderAroundAPhotoIsExactlyTheBackground) {
    const std::string in = Put("in.png", testing::PngOf(Opaque(ManyColours({64, 32}))));
    const RgbPicture made = Made(in, {"--size", "64x64", "--background", "white"});
    ASSERT_EQ(made.size, (PictureSize{64, 64}));
    for (const std::uint32_t y : {0u, 15u, 48u, 63u}) {
        for (std::uint32_t x = 0; x < 64; ++x) ASSERT_EQ(made.At(x, y), (Rgb{255, 255, 255})) << x << "," << y;
    }
}

// Transparency is laid on the background, in a PNG by its alpha and in a GIF
// by its transparent colour.
TEST_F(PictureCommandTest, LaysTransparencyOnTheBackground) {
    const RgbaPicture png{{4, 1}, {255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 128, 200, 100, 0, 64}};
    EXPECT_EQ(Made(Put("in.png", testing::PngOf(png)), {"--background", "#000064"}).pixels,
              (std::vector<std::uint8_t>{0, 0, 100, 255, 255, 255, 128, 128, 178, 50, 25, 75}));
    const Bytes gif = testing::GifOf({3, 1}, {{10, 20, 30}, {40, 50, 60}}, {0, 1, 0}, std::uint8_t{1});
    EXPECT_EQ(Made(Put("in.gif", gif)).pixels, (std::vector<std::uint8_t>{10, 20, 30, 0, 0, 0, 10, 20, 30}));
    EXPECT_EQ(Made(Put("in.gif", gif), {"--background", "grey"}).pixels,
              (std::vector<std::uint8_t>{10, 20, 30, 128, 128, 128, 10, 20, 30}));
}

// What cannot be done is told on one line, exit 2, and nothing is written.
TEST_F(PictureCommandTest, RefusesWhatItCannotMakeAndWritesNothing) {
    const std::string png = Put("in.png", testing::PngOf(Opaque(FewColours({4, 4}, 2))));
    Bytes cut = ReadWholeFile(png);
    cut.resize(cut.size() / 2);
    const std::string text = Put("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
    const std::string damaged = Put("cut.png", cut);
    const std::string out = File("out.bmp");
    const std::string missing = File("no-such.png");
    const std::string unwritable = File("no-such-dir/out.bmp");
    const struct {
        std::vector<std::string> args;
        std::string said;  // the whole line, or its start when it ends in "..."
    } cases[] = {
        {{"picture", text, out}, "splash-board: " + text + " is not a PNG, JPEG, GIF or BMP picture\n"},
        {{"picture", damaged, out}, "splash-board: " + damaged + " is a PNG picture that cannot be decoded..."},
        {{"picture", missing, out}, "splash-board: cannot read " + missing + ": ..."},
        {{"picture", png, unwritable}, "splash-board: cannot write " + unwritable + ": ..."},
        {{"picture", png, out, "--size", "0x480"},
         "splash-board: --size must be WIDTHxHEIGHT with sides of 1 to 32768 pixels, not \"0x480\"\n"},
        {{"picture", png, out, "--size", "32769x10"},
         "splash-board: --size must be WIDTHxHEIGHT with sides of 1 to 32768 pixels, not \"32769x10\"\n"},
        {{"picture", png, out, "--size", "800"},
         "splash-board: --size must be WIDTHxHEIGHT with sides of 1 to 32768 pixels, not \"800\"\n"},
        {{"picture", png, out, "--background", "#12345"},
         "splash-board: --background must be #rrggbb or one of black, white, grey (or gray), not \"#12345\"\n"},
        {{"picture", png, out, "--background", "pink"},
         "splash-board: --background must be #rrggbb or one of black, white, grey (or gray), not \"pink\"\n"},
        {{"picture", png}, "splash-board: picture needs OUT, the BMP to write (see splash-board picture --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ToolResult run = Run(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        if (c.said.ends_with("...")) {
            EXPECT_EQ(run.err.rfind(c.said.substr(0, c.said.size() - 3), 0), 0u) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        } else {
            EXPECT_EQ(run.err, c.said);
        }
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace splash::tool
