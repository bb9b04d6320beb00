// The tool as a program: exit codes, exact output, exact bytes on flash.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "Sha256.h"
#include "os/HostFile.h"
#include "targets/board/BoardConfig.h"
#include "support/HandBuiltBoard.h"
#include "support/ToolRunner.h"

namespace splash::tool {
namespace {

using testing::HandBuiltBoard;
using testing::MakeBmpHeaderDeclaring;
using testing::MakeBmpLike;
using testing::ReadWholeFile;
using testing::RunTool;
using testing::ToolResult;
using testing::WriteWholeFile;
using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::ordered_json;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void PutLe(Bytes& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A picture whose header gives its width, height and bits a pixel.
Bytes WithHeaderFacts(Bytes picture, std::int32_t width, std::int32_t height, std::uint16_t bits) {
    PutLe(picture, 18, static_cast<std::uint32_t>(width), 4);
    PutLe(picture, 22, static_cast<std::uint32_t>(height), 4);
    PutLe(picture, 28, bits, 2);
    return picture;
}

// The layout of SplashReaderTest: bad 10, 200, 258 and 261; the picture of
// three blocks and 100 bytes in 259, 260, 262 and 263, 160x120 at 8 bits a pixel.
class SplashOnBoardTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kPictureBytes = 3 * 8192 + 100;

    SplashOnBoardTest() : picture_(WithHeaderFacts(MakeBmpLike(kPictureBytes), 160, 120, 8)) {
        for (const std::uint32_t block : {10u, 200u, 258u, 261u}) hand_.MarkBad(block);
        hand_.WritePicture({259, 260, 262, 263}, picture_);
        pictureFile_ = (hand_.scratch() / "logo.bmp").string();
        WriteWholeFile(pictureFile_, picture_);
    }

    ToolResult Run(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"--board", hand_.dir().string()};
        all.insert(all.end(), args.begin(), args.end());
        return RunTool(all, hand_.scratch());
    }

    std::string Out(const std::string& name) const { return (hand_.scratch() / name).string(); }

    HandBuiltBoard hand_;
    Bytes picture_;
    std::string pictureFile_;
};

// On Windows a board may be named by its path in the long form (\\?\C:\...):
// it is the same board, named in the usual form.
TEST_F(SplashOnBoardTest, ABoardNamedInTheLongFormIsTheSameBoard) {
#ifndef _WIN32
    GTEST_SKIP() << "the long form is a path of Windows";
#endif
    const std::string dir = std::filesystem::absolute(hand_.dir()).make_preferred().string();
    const ToolResult usual = RunTool({"--board", dir, "info"}, hand_.scratch());
    const ToolResult run = RunTool({"--board", "\\\\?\\" + dir, "info"}, hand_.scratch());
    ASSERT_EQ(usual.exitCode, 0) << usual.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, usual.out);
    EXPECT_EQ(run.err, "");
}

TEST_F(SplashOnBoardTest, ExtractWritesThePictureAsTheBootLoaderReadsIt) {
    const ToolResult run = Run({"extract", Out("back.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "extracted 24676 bytes from 4 blocks (259, 260, 262, 263) to " + Out("back.bmp") + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadWholeFile(Out("back.bmp")), picture_);
}

TEST_F(SplashOnBoardTest, ExtractRefusesAStartBlockWithoutBm) {
    hand_.PokeData(259, 1, 'N');
    const ToolResult run = Run({"extract", Out("back.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "splash-board: extract: no picture: block 259 does not start with BM\n");
    EXPECT_FALSE(std::filesystem::exists(Out("back.bmp")));
}

TEST_F(SplashOnBoardTest, InfoSaysWhenTheStartBlockHoldsNoPicture) {
    hand_.PokeData(259, 0, 0xFF);
    const ToolResult run = Run({"info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\nsplash picture:  no picture: block 259 does not start with BM\n"), std::string::npos)
        << run.out;
}

TEST_F(SplashOnBoardTest, ExtractRefusesASizeBeyondTheRoomLeft) {
    hand_.WritePiece(259, MakeBmpHeaderDeclaring(327681));
    const ToolResult run = Run({"extract", Out("back.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "splash-board: extract: the picture at block 259 (where logical block 256 maps to) gives "
              "its size as 327681 bytes, more than the 327680 bytes left in the reserved region from "
              "there\n");
    EXPECT_FALSE(std::filesystem::exists(Out("back.bmp")));
}

TEST_F(SplashOnBoardTest, VerifyPassesOnlyTheExactPicture) {
    const ToolResult run = Run({"verify", pictureFile_});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, pictureFile_ + " matches the splash: 24676 bytes in 4 blocks (259, 260, 262, 263)\n");
}

struct Damage {
    const char* name;
    void (*apply)(HandBuiltBoard&);
    const char* difference;
};

class VerifyDamageTest : public SplashOnBoardTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(VerifyDamageTest, SaysWhatDiffersAndExitsOne) {
    GetParam().apply(hand_);
    const ToolResult run = Run({"verify", pictureFile_});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, pictureFile_ + " differs from the splash that starts at block 259:\n  " +
                           GetParam().difference + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Damages, VerifyDamageTest,
    ::testing::Values(
        // Offset 16389 of the picture is byte 5 of its third block, 262.
        Damage{"FlippedByte",
               [](HandBuiltBoard& hand) {
                   hand.PokeData(262, 5, static_cast<std::uint8_t>(hand.Data(262)[5] ^ 0x01));
               },
               "first difference at offset 16389 (0x4005), block 262 byte 5: the flash holds 0x3f, "
               "the file 0x3e"},
        Damage{"SectorInfoNotReadOnly", [](HandBuiltBoard& hand) { hand.PokeSpare(260, 2, 4, 0xFE); },
               "block 260 sector 2: sector information FF FF FF FF FE FF FF FF, not FF FF FF FF FC FF "
               "FF FF"},
        Damage{"SectorInfoBadMarkInALaterSector",
               [](HandBuiltBoard& hand) { hand.PokeSpare(263, 3, 5, 0x00); },
               "block 263 sector 3: sector information FF FF FF FF FC 00 FF FF, not FF FF FF FF FC FF "
               "FF FF"},
        Damage{"BlockNotMarkedAtAll",
               [](HandBuiltBoard& hand) {
                   for (std::uint32_t sector = 0; sector < 4; ++sector) hand.PokeSpare(260, sector, 4, 0xFF);
               },
               "block 260 sector 0: sector information FF FF FF FF FF FF FF FF, not FF FF FF FF FC FF "
               "FF FF\n    (3 more sectors with other sector information)"},
        Damage{"FillMissing", [](HandBuiltBoard& hand) { hand.PokeData(263, 8191, 0x00); },
               "block 263: the fill after the picture holds 0x00 at byte 8191 of the block, not 0xff"},
        Damage{"FillStartsLate", [](HandBuiltBoard& hand) { hand.PokeData(263, 100, 0xFE); },
               "block 263: the fill after the picture holds 0xfe at byte 100 of the block, not 0xff"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(SplashOnBoardTest, VerifyFindsAFileThatGoesOnLonger) {
    Bytes longer = picture_;
    longer.push_back(0xFF);  // as the fill reads: only the length tells them apart
    WriteWholeFile(pictureFile_, longer);
    const ToolResult run = Run({"verify", pictureFile_});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, pictureFile_ +
                           " differs from the splash that starts at block 259:\n"
                           "  length: the boot loader reads 24676 bytes, the file has 24677\n");
}

TEST_F(SplashOnBoardTest, VerifyFindsAFileThatStopsShort) {
    WriteWholeFile(pictureFile_, Bytes(picture_.begin(), picture_.end() - 1));
    const ToolResult run = Run({"verify", pictureFile_});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, pictureFile_ +
                           " differs from the splash that starts at block 259:\n"
                           "  length: the boot loader reads 24676 bytes, the file has 24675\n");
}

TEST_F(SplashOnBoardTest, VerifyExitsOneWhenThereIsNoPicture) {
    hand_.WritePiece(259, {'B', 'A'});
    const ToolResult run = Run({"verify", pictureFile_});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, pictureFile_ +
                           " differs from the splash: no picture: block 259 does not start with BM\n");
}

TEST_F(SplashOnBoardTest, FilesThatCannotBeReadOrWrittenExitTwo) {
    const std::string missing = Out("missing.bmp");
    const ToolResult verify = Run({"verify", missing});
    EXPECT_EQ(verify.exitCode, 2);
    EXPECT_EQ(verify.err, "splash-board: cannot read " + missing + ": No such file or directory\n");

    const ToolResult directory = Run({"verify", hand_.scratch().string()});
    EXPECT_EQ(directory.exitCode, 2);
    EXPECT_EQ(directory.err,
              "splash-board: cannot read " + hand_.scratch().string() + ": not a regular file\n");

    const std::string nowhere = Out("no-such-dir/back.bmp");
    const ToolResult extract = Run({"extract", nowhere});
    EXPECT_EQ(extract.exitCode, 2);
    EXPECT_EQ(extract.err, "splash-board: cannot write " + nowhere + ": No such file or directory\n");
}

TEST_F(SplashOnBoardTest, MapMarksTheStartThePictureAndTheMissingBlocks) {
    const ToolResult run = Run({"map"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u + 256u + 4u);
    EXPECT_EQ(lines[0], "reserved region of " + hand_.dir().string() +
                            ": blocks 0 to 16383 of 8192 bytes, 64 a row");
    EXPECT_EQ(lines[1], "    0  ..........X..... ................ ................ ................");
    EXPECT_EQ(lines[4], "  192  ........X....... ................ ................ ................");
    EXPECT_EQ(lines[5], "  256  ..XS#X##........ ................ ............---- ----------------");
    EXPECT_EQ(lines[256], "16320  ---------------- ---------------- ---------------- ----------------");
    EXPECT_EQ(lines[259], "splash start: logical block 256 -> block 259");
    EXPECT_EQ(lines[260], "picture: 24676 bytes in 4 blocks (259, 260, 262, 263)");
}

TEST_F(SplashOnBoardTest, BadClearsOnlyTheBadBlockByteOfTheFirstSector) {
    const Bytes dataBefore = hand_.Data(262);
    const ToolResult run = Run({"bad", "262", "5"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "block 262 marked bad\nblock 5 marked bad\n");

    Bytes written(64, 0xFF);
    written[4] = 0xFC;
    written[5] = 0x00;
    EXPECT_EQ(hand_.Spare(262, 0), written);
    written[5] = 0xFF;
    EXPECT_EQ(hand_.Spare(262, 1), written);
    EXPECT_EQ(hand_.Data(262), dataBefore);
    Bytes erased(64, 0xFF);
    erased[5] = 0x00;
    EXPECT_EQ(hand_.Spare(5, 0), erased);
    EXPECT_EQ(hand_.Data(5), Bytes(8192, 0xFF));

    // Now 262 is bad too, so the picture's last two pieces are read from 263 and 264.
    EXPECT_EQ(Run({"verify", pictureFile_}).exitCode, 1);
}

TEST_F(SplashOnBoardTest, BadRefusesABlockPastTheFlashAndChangesNothing) {
    const ToolResult run = Run({"bad", "7", "300"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "splash-board: block 300 is past the flash's 300 blocks\n");
    EXPECT_EQ(hand_.Spare(7, 0), Bytes(64, 0xFF));
}

TEST_F(SplashOnBoardTest, InfoShowsTheStartAndTheBadBlocks) {
    const ToolResult run = Run({"info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "board:           " + hand_.dir().string() +
                  "\n"
                  "flash:           300 blocks of 4 sectors of 2048 + 64 spare bytes, flash type 2\n"
                  "NbBytePerBlock:  8192 (0x2000)\n"
                  "reserved region: 16384 blocks, 0 to 16383 (the flash ends after block 299)\n"
                  "splash start:    logical block 256 -> block 259\n"
                  "splash picture:  24676 bytes in 4 blocks (259, 260, 262, 263); 160x120 pixels, 8 bits a pixel\n"
                  "picture SHA-256: " + Sha256Hex(picture_) + "\n"
                  "kernel route:    served\n"
                  "nand device:     DSK1:\n"
                  "stores:          USBDISK=DSK2:, NANDFS=DSK1:\n"
                  "usbdisk:         " +
                  (hand_.dir() / "usbdisk").string() +
                  "\n"
                  "erase_fail:      none\n"
                  "write_fail:      none\n"
                  "status_fail:     none\n"
                  "bad blocks:      10, 200, 258, 261 in the reserved region\n");
}

// The picture's facts are its header's, whatever they are: a depth the boot
// loader may not show is named so, rows stored top down as such.
TEST_F(SplashOnBoardTest, InfoGivesThePicturesSizeAndDepthFromItsHeader) {
    const struct {
        std::int32_t width, height;
        std::uint16_t bits;
        const char* said;
    } cases[] = {
        {1920, 1080, 8, "1920x1080 pixels, 8 bits a pixel"},
        {800, -600, 8, "800x600 pixels stored top down, 8 bits a pixel"},
        {640, 480, 24, "640x480 pixels, 24 bits a pixel (not an 8-bit BMP: the boot loader may not show it)"},
    };
    for (const auto& c : cases) {
        hand_.WritePicture({259, 260, 262, 263}, WithHeaderFacts(picture_, c.width, c.height, c.bits));
        const ToolResult run = Run({"info"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Lines(run.out).at(5), std::string("splash picture:  24676 bytes in 4 blocks (259, 260, 262, 263); ") + c.said);
    }
}

// --json: one document a JSON reader takes, with the documented keys, in
// their order, and the exit codes of the text.
TEST_F(SplashOnBoardTest, InfoJsonHoldsTheBoardsFactsUnderTheirKeys) {
    const ToolResult run = Run({"info", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Json expected = {
        {"board", hand_.dir().string()},
        {"flash", {{"flash_type", 2}, {"blocks", 300}, {"sectors_per_block", 4}, {"sector_bytes", 2048}, {"spare_bytes", 64}}},
        {"image", "nand.img"},
        {"kernel_route", true},
        {"nand_device", "DSK1:"},
        {"stores", {{{"name", "USBDISK"}, {"device", "DSK2:"}}, {{"name", "NANDFS"}, {"device", "DSK1:"}}}},
        {"usbdisk", (hand_.dir() / "usbdisk").string()},
        {"faults", {{"erase_fail", Json::array()}, {"write_fail", Json::array()}, {"status_fail", Json::array()}}},
        {"block_bytes", 8192},
        {"reserved_blocks", 16384},
        {"splash_start", {{"logical_block", 256}, {"block", 259}}},
        {"picture",
         {{"found", true}, {"length", 24676}, {"blocks", {259, 260, 262, 263}}, {"width", 160}, {"height", 120},
          {"bits_per_pixel", 8}, {"sha256", Sha256Hex(picture_)}}},
        {"bad_blocks", {10, 200, 258, 261}},
    };
    EXPECT_EQ(Json::parse(run.out), expected) << run.out;
}

TEST_F(SplashOnBoardTest, MapJsonGivesEveryBlocksState) {
    hand_.PokeData(5, 0, 0x00);  // neither erased nor marked: "other"
    const ToolResult run = Run({"map", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json map = Json::parse(run.out);
    EXPECT_EQ(map["board"], hand_.dir().string());
    EXPECT_EQ(map["block_bytes"], 8192);
    EXPECT_EQ(map["reserved_blocks"], 16384);
    ASSERT_EQ(map["blocks"].size(), 16384u);
    const std::pair<std::size_t, const char*> states[] = {
        {0, "erased"}, {5, "other"}, {10, "bad"}, {258, "bad"}, {259, "reserved_read_only"},
        {263, "reserved_read_only"}, {264, "erased"}, {299, "erased"}, {300, "missing"}, {16383, "missing"}};
    for (const auto& [block, state] : states) EXPECT_EQ(map["blocks"][block], state) << block;
    EXPECT_EQ(map["splash_start"], Json({{"logical_block", 256}, {"block", 259}}));
    EXPECT_EQ(map["picture"]["blocks"], Json({259, 260, 262, 263}));
}

TEST_F(SplashOnBoardTest, VerifyJsonSaysWhetherItMatchesAndEachDifference) {
    const ToolResult same = Run({"verify", pictureFile_, "--json"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    const Json matched = Json::parse(same.out);
    EXPECT_EQ(matched["file"], pictureFile_);
    EXPECT_EQ(matched["matches"], true);
    EXPECT_EQ(matched["differences"], Json::array());
    EXPECT_EQ(matched["picture"]["length"], 24676);

    hand_.PokeData(262, 5, static_cast<std::uint8_t>(hand_.Data(262)[5] ^ 0x01));
    for (std::uint32_t sector = 0; sector < 4; ++sector) hand_.PokeSpare(260, sector, 4, 0xFF);
    hand_.PokeData(263, 100, 0xFE);
    Bytes longer = picture_;
    longer.push_back(0xFF);
    WriteWholeFile(pictureFile_, longer);
    const ToolResult differs = Run({"verify", pictureFile_, "--json"});
    EXPECT_EQ(differs.exitCode, 1) << differs.err;
    const Json found = Json::parse(differs.out);
    EXPECT_EQ(found["matches"], false);
    EXPECT_EQ(found["differences"],
              Json::parse(R"([
                {"kind": "sector_info", "block": 260, "sector": 0, "flash": "FF FF FF FF FF FF FF FF",
                 "expected": "FF FF FF FF FC FF FF FF", "sectors": 4,
                 "text": "block 260 sector 0: sector information FF FF FF FF FF FF FF FF, not FF FF FF FF FC FF FF FF"},
                {"kind": "data", "offset": 16389, "block": 262, "byte": 5, "flash": 63, "file": 62,
                 "text": "first difference at offset 16389 (0x4005), block 262 byte 5: the flash holds 0x3f, the file 0x3e"},
                {"kind": "fill", "block": 263, "byte": 100, "flash": 254,
                 "text": "block 263: the fill after the picture holds 0xfe at byte 100 of the block, not 0xff"},
                {"kind": "length", "flash": 24676, "file": 24677,
                 "text": "length: the boot loader reads 24676 bytes, the file has 24677"}
              ])"));

    hand_.PokeData(259, 1, 'N');
    const ToolResult none = Run({"verify", pictureFile_, "--json"});
    EXPECT_EQ(none.exitCode, 1) << none.err;
    const Json missing = Json::parse(none.out);
    EXPECT_EQ(missing["picture"], Json({{"found", false}, {"reason", "no picture: block 259 does not start with BM"}}));
    EXPECT_EQ(missing["differences"],
              Json::parse(R"([{"kind": "no_picture", "text": "no picture: block 259 does not start with BM"}])"));
}

// A board that cannot be used is told on stderr, as without --json, and stdout stays empty.
TEST(JsonOutput, ABoardThatCannotBeUsedExitsTwoWithNoDocument) {
    const HandBuiltBoard home(1);
    const std::string dir = (home.scratch() / "none").string();
    for (const char* subcommand : {"info", "map"}) {
        const ToolResult run = RunTool({"--board", dir, subcommand, "--json"}, home.scratch());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("splash-board: --board names " + dir, 0), 0u) << run.err;
    }
}

// Only the reserved region is read, whatever the size of the flash: a bad
// block past it is not found, and the line says that the rest goes unread.
TEST(InfoOnALargerFlash, ListsTheReservedRegionsBadBlocksAndSaysTheRestIsNotRead) {
    HandBuiltBoard hand(16384 + 4);
    hand.MarkBad(7);
    hand.MarkBad(16383);  // the region's last block
    hand.MarkBad(16385);  // past the region
    const ToolResult run = RunTool({"--board", hand.dir().string(), "info"}, hand.scratch());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[3], "reserved region: 16384 blocks, 0 to 16383");
    EXPECT_EQ(lines.back(), "bad blocks:      7, 16383 in the reserved region (the blocks past it are not read)");
}

class CreateTest : public ::testing::Test {
protected:
    ToolResult Run(const std::vector<std::string>& args) const { return RunTool(args, home_.scratch()); }

    HandBuiltBoard home_{1};  // only for its scratch directory
    std::string dir_ = (home_.scratch() / "new-board").string();
};

// Names that are not ASCII reach the file system as themselves and come back
// in UTF-8, whatever the host's code page (Σ is in no Western one): the
// argument, the directory made, the name in the tool's own lines.
TEST_F(CreateTest, ABoardInANonAsciiDirectoryIsNamedInUtf8) {
    const std::string dir = os::PathText(home_.scratch() / os::PathFromText("Tafel-\xC3\x84\xCE\xA3"));
    const ToolResult run = Run({"create", dir, "--blocks", "8"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "created a board in " + dir +
                           ": 8 blocks of 64 sectors of 2048 + 64 spare bytes, flash type 2; factory bad blocks: none\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(os::PathFromText(dir) / "nand.img"));
    const ToolResult info = Run({"--board", dir, "info"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(Lines(info.out).at(0), "board:           " + dir);

    const std::string picture = os::PathText(home_.scratch() / os::PathFromText("Bild-\xC3\xA9.bmp"));
    ASSERT_EQ(Run({"sample", picture, "--size", "4x2"}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(os::PathFromText(picture)));
    const ToolResult verify = Run({"--board", dir, "verify", picture});
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_EQ(verify.out.rfind(picture + " differs from the splash", 0), 0u) << verify.out;
}

TEST_F(CreateTest, RefusesToReplaceABoardWithoutForce) {
    ASSERT_EQ(Run({"create", dir_, "--blocks", "8"}).exitCode, 0);
    const Bytes config = ReadWholeFile(dir_ + "/board.json");

    const ToolResult again = Run({"create", dir_, "--blocks", "16"});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err,
              "splash-board: " + dir_ + " already holds a board; replacing it needs --force\n");
    EXPECT_EQ(ReadWholeFile(dir_ + "/board.json"), config);

    const ToolResult forced = Run({"create", dir_, "--blocks", "16", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(std::filesystem::file_size(dir_ + "/nand-1.img"), 16u * 64 * (2048 + 64));
}

TEST_F(CreateTest, LaysDownTheGeometryAndTheFactoryBadBlocks) {
    const ToolResult run = Run({"--board", dir_, "create", "--blocks", "6", "--sectors-per-block", "2",
                                "--sector-bytes", "512", "--spare-bytes", "16", "--bad", "1,4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "created a board in " + dir_ +
                           ": 6 blocks of 2 sectors of 512 + 16 spare bytes, flash type 2; factory bad "
                           "blocks: 1, 4\n");
    const Bytes image = ReadWholeFile(dir_ + "/nand.img");
    ASSERT_EQ(image.size(), 6u * 2 * (512 + 16));
    Bytes expected(image.size(), 0xFF);
    for (const std::size_t block : {1u, 4u}) expected[block * 2 * 528 + 512 + 5] = 0x00;
    EXPECT_EQ(image, expected);
}

TEST_F(CreateTest, WritesTheRoutesStoresAndFaultsIntoBoardJson) {
    const ToolResult run =
        Run({"create", dir_, "--blocks", "8", "--no-kernel-route", "--nand-device", "DSK3:", "--store",
             "NANDFS=DSK3:", "--store", "USB=DSK4:", "--usbdisk", "disk", "--erase-fail", "2,3",
             "--write-fail", "4", "--status-fail", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ToolResult info = Run({"--board", dir_, "info"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const std::vector<std::string> lines = Lines(info.out);
    ASSERT_EQ(lines.size(), 14u);
    // Eight blocks end before the splash area begins.
    EXPECT_EQ(lines[5], "splash picture:  no good block for the splash start: logical block 16 maps past the "
                        "reserved region's 1024 blocks");
    EXPECT_EQ(lines[6], "kernel route:    not served");
    EXPECT_EQ(lines[7], "nand device:     DSK3:");
    EXPECT_EQ(lines[8], "stores:          NANDFS=DSK3:, USB=DSK4:");
    // The board's directory joined to the relative name, as the host joins them.
    EXPECT_EQ(lines[9], "usbdisk:         " + os::PathText(os::PathFromText(dir_) / "disk"));
    EXPECT_EQ(lines[10], "erase_fail:      2, 3");
    EXPECT_EQ(lines[11], "write_fail:      4");
    EXPECT_EQ(lines[12], "status_fail:     5");
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/disk"));
}

// Pages whose program fails go into board.json as given, and info shows
// them after the block lists.
TEST_F(CreateTest, WritesThePageFaultsIntoBoardJson) {
    const ToolResult run = Run({"create", dir_, "--blocks", "8", "--sectors-per-block", "4", "--program-fail", "6,31"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(board::LoadBoardConfig(dir_ + "/board.json").faults, (board::FaultConfig{.program_fail = {6, 31}}));
    const ToolResult info = Run({"--board", dir_, "info"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const std::vector<std::string> lines = Lines(info.out);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[12], "status_fail:     none");
    EXPECT_EQ(lines[13], "program_fail:    6, 31");
}

TEST_F(CreateTest, RefusesAMalformedStoreAndABadBlockPastTheFlash) {
    const ToolResult store = Run({"create", dir_, "--store", "NANDFS"});
    EXPECT_EQ(store.exitCode, 2);
    EXPECT_EQ(store.err,
              "splash-board: --store must be NAME=DEVICE, e.g. NANDFS=DSK1:, not \"NANDFS\"\n");
    const ToolResult bad = Run({"create", dir_, "--blocks", "8", "--bad", "8"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, "splash-board: --bad: block 8 is past the flash's 8 blocks\n");
    const ToolResult geometry = Run({"create", dir_, "--sector-bytes", "3000"});
    EXPECT_EQ(geometry.exitCode, 2);
    EXPECT_EQ(geometry.err,
              "splash-board: the options give no valid board: --sector-bytes must be a power of two, "
              "not 3000\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/board.json"));
}

TEST_F(CreateTest, ABoardDirectoryWithoutABoardIsRefused) {
    std::filesystem::create_directories(dir_);
    const ToolResult run = Run({"--board", dir_, "info"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "splash-board: --board names " + dir_ +
                           ", which is not a board (it has no board.json); make one with "
                           "`splash-board create " +
                           dir_ + "`\n");
}

TEST_F(CreateTest, SampleWritesTheSameBytesAsTheLibrary) {
    const std::string out = (home_.scratch() / "small.bmp").string();
    const ToolResult run = Run({"sample", out, "--size", "3x2"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "wrote " + out + ": 3x2, 8 bits a pixel, 1086 bytes\n");
    EXPECT_EQ(ReadWholeFile(out), SampleBmp(3, 2));

    EXPECT_EQ(Run({"sample", out}).exitCode, 0);
    EXPECT_EQ(std::filesystem::file_size(out), 1078u + 640 * 480);

    const ToolResult refused = Run({"sample", out, "--size", "640"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(
        refused.err,
        "splash-board: --size must be WIDTHxHEIGHT with sides of 1 to 32768 pixels, not \"640\"\n");
}

class HelpTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpTest, ExplainsTheSubcommandAndExitsZero) {
    const HandBuiltBoard home(1);
    const ToolResult run = RunTool({GetParam(), "--help"}, home.scratch());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Usage: splash-board " + std::string(GetParam()) + " [OPTIONS]"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "");
    // --board may follow the subcommand's name, so its help lists it, but
    // where the subcommand needs no board.
    const std::string subcommand = GetParam();
    const bool needsNoBoard = subcommand == "sample" || subcommand == "picture";
    const std::string global =
        "\nGlobal options (before or after the subcommand):\n  --board DIR                 the board directory\n";
    EXPECT_EQ(run.out.find(global) != std::string::npos, !needsNoBoard) << run.out;
    if (needsNoBoard) {
        EXPECT_EQ(run.out.find("--board"), std::string::npos) << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Subcommands, HelpTest,
                         ::testing::Values("create", "info", "map", "extract", "verify", "bad",
                                           "sample", "picture", "show"));

// The command that makes an 8-bit BMP stands on a line of its own, to be copied whole.
TEST(SampleHelp, GivesTheCommandThatMakesAnEightBitBmp) {
    const HandBuiltBoard home(1);
    const ToolResult run = RunTool({"sample", "--help"}, home.scratch());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "anytopnm IN | pnmquant 256 | ppmtobmp -bpp 8 > OUT.bmp");
    EXPECT_EQ(lines[lines.size() - 3], "loader shows, with splash-board picture (see splash-board picture --help), or");
    EXPECT_EQ(lines[lines.size() - 2], "with netpbm:");
}

struct OptionError {
    const char* name;
    std::vector<std::string> options;
    std::string reason;
};

void PrintTo(const OptionError& error, std::ostream* out) { *out << error.name; }

class OptionErrorTest : public ::testing::TestWithParam<OptionError> {};

// The settings are checked as board.json's are, but the message names the
// option that was given, not the key it sets.
TEST_P(OptionErrorTest, NamesTheOptionNotTheKey) {
    const HandBuiltBoard home(1);
    const std::string dir = (home.scratch() / "new-board").string();
    std::vector<std::string> args = {"create", dir};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const ToolResult run = RunTool(args, home.scratch());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "splash-board: the options give no valid board: " + GetParam().reason + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/board.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Create, OptionErrorTest,
    ::testing::Values(
        OptionError{"Blocks", {"--blocks", "0"}, "--blocks must be at least 1, not 0"},
        OptionError{"SectorsPerBlock", {"--sectors-per-block", "70000"},
                    "--sectors-per-block must be from 1 to 65535, not 70000"},
        OptionError{"SpareBytes", {"--spare-bytes", "4"},
                    "--spare-bytes must be at least 8 to hold a sector's information, not 4"},
        OptionError{"ImageTooLarge", {"--blocks", "99999999"},
                    "--blocks: 99999999 blocks of 135168 bytes make an image larger than 1 TiB"},
        OptionError{"NandDevice", {"--nand-device", ""},
                    "--nand-device must be 1 to 7 characters long, not \"\""},
        OptionError{"SecondStoresDevice", {"--store", "NANDFS=DSK1:", "--store", "USB=DSK12345678"},
                    "the DEVICE of the 2nd --store must be 1 to 7 characters long, not "
                    "\"DSK12345678\""},
        OptionError{"UsbDisk", {"--usbdisk", ""}, "--usbdisk must name a directory, not \"\""},
        OptionError{"FaultListEntry", {"--blocks", "8", "--status-fail", "1,9"},
                    "--status-fail must be a block number below 8, not 9"},
        OptionError{"PageFaultListEntry", {"--blocks", "8", "--sectors-per-block", "4", "--program-fail", "31,32"},
                    "--program-fail must be a page number below 32, not 32"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplashBoardTest, AnswersItsVersion) {
    const HandBuiltBoard home(1);
    const ToolResult run = RunTool({"--version"}, home.scratch());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "splash-board 1.0.0.1\n");
    EXPECT_EQ(run.err, "");
}

struct Mistake {
    const char* name;
    std::vector<std::string> args;
    std::string said;  // up to the subcommand of the help it names
};

void PrintTo(const Mistake& mistake, std::ostream* out) { *out << mistake.name; }

class CommandLineMistakeTest : public ::testing::TestWithParam<Mistake> {};

TEST_P(CommandLineMistakeTest, IsToldInTheToolsOwnWordsWithTheNearestName) {
    const HandBuiltBoard home(1);
    const ToolResult run = RunTool(GetParam().args, home.scratch());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "splash-board: " + GetParam().said + " --help)\n");
}

INSTANTIATE_TEST_SUITE_P(
    SplashBoard, CommandLineMistakeTest,
    ::testing::Values(
        Mistake{"Beginning", {"inf"}, "unknown subcommand \"inf\"; did you mean \"info\"? (see splash-board"},
        Mistake{"Swapped", {"mpa"}, "unknown subcommand \"mpa\"; did you mean \"map\"? (see splash-board"},
        Mistake{"LetterMissing", {"crate", "/tmp/b"},
                          "unknown subcommand \"crate\"; did you mean \"create\"? (see splash-board"},
        Mistake{"AfterTheBoard", {"--board", "/tmp/b", "verfy", "x.bmp"},
                          "unknown subcommand \"verfy\"; did you mean \"verify\"? (see splash-board"},
        Mistake{"NothingNear", {"frobnicate"},
                          "unknown subcommand \"frobnicate\"; the subcommands are create, info, "
                          "map, extract, verify, bad, sample, picture, show (see splash-board"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every mistake on the command line is told in the tool's own words, never
// the parser's, with the help that tells more.
INSTANTIATE_TEST_SUITE_P(
    OptionMistakes, CommandLineMistakeTest,
    ::testing::Values(
        Mistake{"MisspeltOption", {"create", "/tmp/b", "--blcoks", "10"},
                          "unknown option \"--blcoks\"; did you mean \"--blocks\"? (see splash-board create"},
        Mistake{"MisspeltGlobalOption", {"--bord", "/tmp/b", "info"},
                          "unknown option \"--bord\"; did you mean \"--board\"? (see splash-board info"},
        Mistake{"MisspeltOptionWithItsValue", {"sample", "x.bmp", "--sise=3x2"},
                          "unknown option \"--sise\"; did you mean \"--size\"? (see splash-board sample"},
        Mistake{"OptionOfAnotherSubcommand", {"map", "--blocks", "5"},
                          "unknown option \"--blocks\" (see splash-board map"},
        Mistake{"ShortOption", {"info", "-x"}, "unknown option \"-x\" (see splash-board info"},
        Mistake{"ArgumentTooMany", {"extract", "a.bmp", "b.bmp"},
                          "unexpected argument \"b.bmp\"; extract takes only OUT (see splash-board extract"},
        Mistake{"ArgumentWhereNoneIsTaken", {"info", "extra"},
                          "unexpected argument \"extra\"; info takes no argument (see splash-board info"},
        Mistake{"ArgumentMissing", {"extract"},
                          "extract needs OUT, the file to write the picture to (see splash-board extract"},
        Mistake{"ValueMissing", {"create", "/tmp/b", "--blocks"},
                          "--blocks needs a value (see splash-board create"},
        Mistake{"GlobalValueMissing", {"info", "--board"},
                          "--board needs a value (see splash-board info"},
        Mistake{"NotANumber", {"create", "/tmp/b", "--blocks", "many"},
                          "--blocks: \"many\" is not a whole number (see splash-board create"},
        Mistake{"Negative", {"create", "/tmp/b", "--spare-bytes=-1"},
                          "--spare-bytes: \"-1\" is not a whole number (see splash-board create"},
        Mistake{"TooLarge", {"create", "/tmp/b", "--blocks", "4294967296"},
                          "--blocks: \"4294967296\" is more than 4294967295 (see splash-board create"},
        Mistake{"GivenTwice", {"create", "/tmp/b", "--blocks", "1", "--blocks", "2"},
                          "--blocks is given more than once; give it once (see splash-board create"},
        Mistake{"FlagWithAValue", {"create", "/tmp/b", "--force=maybe"},
                          "--force takes no value (see splash-board create"},
        Mistake{"EmptyBlockNumber", {"bad", "1,,2"},
                          "BLOCK: an empty block number in \"1,,2\" (see splash-board bad"},
        Mistake{"NoSubcommand", {},
                          "no subcommand given; the subcommands are create, info, map, extract, "
                          "verify, bad, sample, picture, show (see splash-board"}),
    [](const auto& info) { return std::string(info.param.name); });

// A word that begins with a slash or a backslash is a path on every host,
// never a Windows-style option (which the parser takes it for on Windows).
TEST(SplashBoardTest, ASlashOrBackslashFirstIsAPathNotAnOption) {
    const HandBuiltBoard home(1);
    for (const std::string path : {"/no-such-dir-of-splash-board/x.bmp", "\\no-such-dir-of-splash-board\\x.bmp"}) {
        const ToolResult run = RunTool({"--board", home.dir().string(), "verify", path}, home.scratch());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind("splash-board: cannot read " + path + ": ", 0), 0u) << run.err;
    }
}

class HelpWidthTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(HelpWidthTest, FitsEightyColumns) {
    const HandBuiltBoard home(1);
    const ToolResult run = RunTool(GetParam(), home.scratch());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& line : Lines(run.out)) EXPECT_LE(line.size(), 80u) << line;
    // Wrapping moves words, it loses none.
    EXPECT_NE(run.out.find("Print this help message and exit"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    SplashBoard, HelpWidthTest,
    ::testing::Values(std::vector<std::string>{"--help"}, std::vector<std::string>{"create", "--help"},
                      std::vector<std::string>{"info", "--help"}, std::vector<std::string>{"map", "--help"},
                      std::vector<std::string>{"extract", "--help"},
                      std::vector<std::string>{"verify", "--help"},
                      std::vector<std::string>{"bad", "--help"},
                      std::vector<std::string>{"sample", "--help"}));

TEST_F(CreateTest, UsageErrorsExitTwo) {
    EXPECT_EQ(Run({}).exitCode, 2);
    EXPECT_EQ(Run({"frobnicate"}).exitCode, 2);
    EXPECT_EQ(Run({"extract"}).exitCode, 2);
    EXPECT_EQ(Run({"create", dir_, "--blocks", "many"}).exitCode, 2);
}

}  // namespace
}  // namespace splash::tool
