// splash-board show, and what info says of the picture: the screen at
// power-on as a PNG, pixel for pixel; the picture's exact blocks and digest.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Sha256.h"
#include "support/HandBuiltBoard.h"
#include "support/TestPictures.h"
#include "support/ToolRunner.h"

namespace splash::tool {
namespace {

using testing::Bytes;
using testing::Decoded;
using testing::FewColours;
using testing::HandBuiltBoard;
using testing::HandMadeBmp;
using testing::ReadWholeFile;
using testing::RunTool;
using testing::ToolResult;
using testing::WriteWholeFile;

std::vector<std::string> InfoLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Blocks of 8192 bytes, the splash from logical block 256; with 10, 200 and
// 258 bad the start maps to 259, and with 261 bad too a picture of three
// blocks lies in 259, 260 and 262.
class ShowTest : public ::testing::Test {
protected:
    ShowTest() {
        for (const std::uint32_t block : {10u, 200u, 258u, 261u}) hand_.MarkBad(block);
    }

    ToolResult Run(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"--board", hand_.dir().string()};
        all.insert(all.end(), args.begin(), args.end());
        return RunTool(all, hand_.scratch());
    }
    std::string File(const std::string& name) const { return (hand_.scratch() / name).string(); }

    // The 8-bit BMP that picture makes of `source`, as a file.
    Bytes MadeBmp(const RgbPicture& source) const {
        WriteWholeFile(File("source.png"), testing::PngOf(testing::Opaque(source)));
        const ToolResult made = Run({"picture", File("source.png"), File("made.bmp")});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return ReadWholeFile(File("made.bmp"));
    }

    HandBuiltBoard hand_;
};

// A picture of 256 colours made by picture, written around a bad block:
// the PNG holds exactly its pixels.
TEST_F(ShowTest, WritesThePixelsOfThePictureOnTheFlash) {
    const RgbPicture source = FewColours({200, 100}, 256);
    const Bytes bmp = MadeBmp(source);
    ASSERT_EQ(bmp.size(), 21078u);  // three blocks
    hand_.WritePicture({259, 260, 262}, bmp);

    const ToolResult run = Run({"show", File("screen.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "wrote " + File("screen.png") +
                           ": 200x100 pixels, the splash as the boot loader reads it from 3 blocks (259, 260, 262)\n");
    const Bytes png = ReadWholeFile(File("screen.png"));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    const std::optional<RgbPicture> shown = Decoded(png);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->size, source.size);
    EXPECT_EQ(shown->pixels, source.pixels);
}

// Other depths and a picture stored top down, as a BMP can hold them.
TEST_F(ShowTest, ShowsEveryUncompressedDepthAndTopDownRows) {
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255};
    const struct {
        const char* name;
        Bytes bmp;
    } cases[] = {
        {"8 bits, top down", HandMadeBmp(8, 3, 2, {red, blue, white}, {0, 1, 2, 2, 1, 0}, true)},
        {"4 bits", HandMadeBmp(4, 3, 2, {red, blue, white}, {0, 1, 2, 2, 1, 0})},
        {"1 bit", HandMadeBmp(1, 3, 2, {red, white}, {0, 1, 0, 1, 0, 1})},
        {"24 bits", HandMadeBmp(24, 3, 2, {}, {0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x0000FF, 0xFF0000})},
    };
    const std::vector<std::uint8_t> expected[] = {
        {255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0},
        {255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0},
        {255, 0, 0, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 0, 0, 255, 255, 255},
        {255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        hand_.WritePicture({259}, cases[i].bmp);
        const ToolResult run = Run({"show", File("screen.png")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "wrote " + File("screen.png") +
                               ": 3x2 pixels, the splash as the boot loader reads it from 1 block (259)\n");
        const std::optional<RgbPicture> shown = Decoded(ReadWholeFile(File("screen.png")));
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->pixels, expected[i]);
    }
}

// No picture, or one it cannot show: exit 1, the reason info gives, no PNG.
TEST_F(ShowTest, ExitsOneWithTheReasonAndWritesNothingWhenThereIsNothingToShow) {
    const auto reasonInfoGives = [this] {
        const ToolResult info = Run({"info", "--json"});
        return nlohmann::json::parse(info.out)["picture"]["reason"].get<std::string>();
    };
    // A fresh board.
    ToolResult run = Run({"show", File("screen.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "splash-board: show: no picture yet: the splash area is erased\n");
    EXPECT_EQ(run.err, "splash-board: show: " + reasonInfoGives() + "\n");
    // An update cut short: the header block erased, the next written.
    hand_.WritePiece(260, testing::MakeBmpLike(8192));
    run = Run({"show", File("screen.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "splash-board: show: no picture: block 259 does not start with BM\n");
    EXPECT_EQ(run.err, "splash-board: show: " + reasonInfoGives() + "\n");
    // A depth it does not show.
    Bytes sixteen = HandMadeBmp(24, 3, 2, {}, std::vector<std::uint32_t>(6, 0));
    sixteen[28] = 16;
    hand_.WritePicture({259}, sixteen);
    run = Run({"show", File("screen.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "splash-board: show: the splash picture has 16 bits a pixel: not shown\n");
    EXPECT_FALSE(std::filesystem::exists(File("screen.png")));
}

TEST_F(ShowTest, InfoSaysAFreshBoardsSplashAreaIsErased) {
    const ToolResult run = Run({"info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = InfoLines(run.out);
    EXPECT_EQ(lines.at(5), "splash picture:  none yet (the splash area is erased)");
    EXPECT_EQ(lines.at(6), "kernel route:    served");
}

// One block and one bit: no plural.
TEST_F(ShowTest, InfoCountsOneBlockAndOneBitInTheSingular) {
    const Bytes bmp = HandMadeBmp(1, 3, 2, {{0, 0, 0}, {255, 255, 255}}, {0, 1, 0, 1, 0, 1});
    hand_.WritePicture({259}, bmp);
    const ToolResult run = Run({"info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(InfoLines(run.out).at(5), "splash picture:  " + std::to_string(bmp.size()) +
                                        " bytes in 1 block (259); 3x2 pixels, 1 bit a pixel (not an 8-bit BMP: the "
                                        "boot loader may not show it)");
    EXPECT_EQ(InfoLines(run.out).at(6), "picture SHA-256: " + Sha256Hex(bmp));
}

// The default geometry (blocks of 128 KiB, the splash from block 16) with
// block 18 bad: a picture of four blocks lies in 16, 17, 19 and 20.
TEST(InfoAroundABadBlock, ListsTheExactBlocksAndTheDigestOfThePicture) {
    const HandBuiltBoard home(1);
    const std::string dir = (home.scratch() / "board").string();
    ASSERT_EQ(RunTool({"create", dir, "--blocks", "40", "--bad", "18"}, home.scratch()).exitCode, 0);

    // 640x640 at 8 bits a pixel: 410,678 bytes, a little over three blocks.
    const RgbPicture source = FewColours({640, 640}, 200);
    WriteWholeFile(home.scratch() / "source.png", testing::PngOf(testing::Opaque(source)));
    const std::string made = (home.scratch() / "made.bmp").string();
    ASSERT_EQ(RunTool({"picture", (home.scratch() / "source.png").string(), made}, home.scratch()).exitCode, 0);
    const Bytes bmp = ReadWholeFile(made);
    ASSERT_EQ(bmp.size(), 410678u);

    // Laid down as the writer leaves it: each block's data, sector after
    // sector, each followed by its spare bytes with the written SectorInfo.
    constexpr std::uint64_t kSector = 2048, kRawSector = 2048 + 64, kSectors = 64;
    std::fstream image(std::filesystem::path(dir) / "nand.img", std::ios::in | std::ios::out | std::ios::binary);
    std::size_t offset = 0;
    for (const std::uint32_t block : {16u, 17u, 19u, 20u}) {
        for (std::uint64_t sector = 0; sector < kSectors && offset < bmp.size(); ++sector) {
            Bytes data(kSector, 0xFF);
            const std::size_t take = std::min<std::size_t>(kSector, bmp.size() - offset);
            std::copy_n(bmp.begin() + static_cast<std::ptrdiff_t>(offset), take, data.begin());
            offset += take;
            image.seekp(static_cast<std::streamoff>(block * kSectors * kRawSector + sector * kRawSector));
            image.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            image.write(reinterpret_cast<const char*>(testing::kWrittenInfo.data()), 8);
        }
    }
    image.close();
    ASSERT_TRUE(image) << "the image was not written";

    const ToolResult run = RunTool({"--board", dir, "info"}, home.scratch());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = InfoLines(run.out);
    EXPECT_EQ(lines.at(4), "splash start:    logical block 16 -> block 16");
    EXPECT_EQ(lines.at(5), "splash picture:  410678 bytes in 4 blocks (16, 17, 19, 20); 640x640 pixels, 8 bits a pixel");
    EXPECT_EQ(lines.at(6), "picture SHA-256: " + Sha256Hex(bmp));

    const nlohmann::json json = nlohmann::json::parse(RunTool({"--board", dir, "info", "--json"}, home.scratch()).out);
    EXPECT_EQ(json["picture"]["blocks"], nlohmann::json({16, 17, 19, 20}));
    EXPECT_EQ(json["picture"]["sha256"], Sha256Hex(bmp));

    const std::string png = (home.scratch() / "screen.png").string();
    ASSERT_EQ(RunTool({"--board", dir, "show", png}, home.scratch()).exitCode, 0);
    EXPECT_EQ(Decoded(ReadWholeFile(png))->pixels, source.pixels);
}

}  // namespace
}  // namespace splash::tool
