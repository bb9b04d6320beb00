#include <gtest/gtest.h>

#include <vector>

#include "SplashReader.h"
#include "support/HandBuiltBoard.h"
#include "targets/board/NandImage.h"

namespace splash::tool {
namespace {

using testing::HandBuiltBoard;
using testing::MakeBmpHeaderDeclaring;
using testing::MakeBmpLike;

// Blocks of 8192 bytes: the splash starts at logical block 256. With blocks
// 10 and 200 bad below it, the start shifts to 258, which is bad too, so it
// lies in 259. A picture of three blocks and 100 bytes then takes 259, 260,
// 262 and 263: block 261 is bad and stepped over.
class SplashReaderTest : public ::testing::Test {
protected:
    // 24676 bytes: the fourth block holds just the last 100, so the tail has to be cut short.
    static constexpr std::uint32_t kPictureBytes = 3 * 8192 + 100;

    SplashReaderTest() {
        for (const std::uint32_t block : {10u, 200u, 258u, 261u}) hand_.MarkBad(block);
    }

    // Opens the image anew on each call, so a test writes its blocks first and calls again after
    // changing them. Four pages of 2048 bytes give the 8192-byte block.
    RawFlash Flash() const {
        return RawFlash(board::NandImage::Open(hand_.image(),
                                               board::FlashGeometry{2, blocks_, 4, 2048, 64},
                                               board::NandImage::Access::ReadOnly));
    }

    std::vector<std::uint8_t> ReadAll(const RawFlash& flash, const SplashLocation& splash) const {
        std::vector<std::uint8_t> bytes;
        ForEachSplashPiece(flash, splash, [&bytes](const SplashPiece& piece) {
            // Each offset must equal the bytes gathered so far, which exposes a gap, overlap or
            // wrong order at the piece that causes it.
            EXPECT_EQ(piece.offset, bytes.size());
            bytes.insert(bytes.end(), piece.picture.begin(), piece.picture.end());
        });
        return bytes;
    }

    // Returns a fixed text when nothing is thrown, so a missing refusal shows up as a plain string
    // mismatch. Exceptions other than SplashError pass through and fail the test.
    std::string Refusal() const {
        try {
            LocateSplash(Flash());
        } catch (const SplashError& error) {
            return error.what();
        }
        return "no refusal";
    }

    // Must stay declared before hand_, which is initialised from it; members are initialised in
    // declaration order.
    std::uint32_t blocks_ = 300;
    HandBuiltBoard hand_{blocks_};
};

TEST_F(SplashReaderTest, ReadsThePictureFromTheBlocksTheLayoutGives) {
    const std::vector<std::uint8_t> picture = MakeBmpLike(kPictureBytes);
    hand_.WritePicture({259, 260, 262, 263}, picture);
    const RawFlash flash = Flash();

    const SplashLocation splash = LocateSplash(flash);
    EXPECT_EQ(splash.logicalStart, 256u);
    EXPECT_EQ(splash.startBlock, 259u);
    EXPECT_EQ(splash.length, kPictureBytes);
    EXPECT_EQ(splash.blocks, (std::vector<std::uint32_t>{259, 260, 262, 263}));
    EXPECT_EQ(ReadAll(flash, splash), picture);
}

// An exact multiple of the block size must not claim a further block.
TEST_F(SplashReaderTest, APictureOfExactlyOneBlockEndsThere) {
    const std::vector<std::uint8_t> picture = MakeBmpLike(8192);
    hand_.WritePicture({259}, picture);
    const SplashLocation splash = LocateSplash(Flash());
    EXPECT_EQ(splash.blocks, (std::vector<std::uint32_t>{259}));
    EXPECT_EQ(ReadAll(Flash(), splash), picture);
}

TEST_F(SplashReaderTest, ThePieceAfterTheLastBlockIsCutAtTheLength) {
    const std::vector<std::uint8_t> picture = MakeBmpLike(8193);
    hand_.WritePicture({259, 260}, picture);
    const SplashLocation splash = LocateSplash(Flash());
    EXPECT_EQ(splash.blocks, (std::vector<std::uint32_t>{259, 260}));
    EXPECT_EQ(ReadAll(Flash(), splash), picture);
}

TEST_F(SplashReaderTest, APictureFillingAllTheRoomLeftIsRead) {
    // Blocks 259 to 299 less bad 261: 40 blocks, 327680 bytes.
    hand_.WritePiece(259, MakeBmpHeaderDeclaring(327680));
    const SplashLocation splash = LocateSplash(Flash());
    // Fatal on mismatch, because the checks below index into the vector.
    ASSERT_EQ(splash.blocks.size(), 40u);
    EXPECT_EQ(splash.blocks[1], 260u);
    EXPECT_EQ(splash.blocks[2], 262u);
    EXPECT_EQ(splash.blocks.back(), 299u);
}

TEST_F(SplashReaderTest, RefusesAPictureLargerThanTheRoomLeft) {
    // One byte more than the 40 good blocks hold.
    hand_.WritePiece(259, MakeBmpHeaderDeclaring(327681));
    EXPECT_EQ(Refusal(),
              "the picture at block 259 (where logical block 256 maps to) gives its size as 327681 "
              "bytes, more than the 327680 bytes left in the reserved region from there");
}

TEST_F(SplashReaderTest, RefusesAStartBlockWithoutBm) {
    hand_.WritePiece(259, {'B', 'A', 0x00, 0x01, 0x00, 0x00});
    EXPECT_EQ(Refusal(), "no picture: block 259 does not start with BM");
}

// A board nothing was written to: the start block and the good block after it erased.
TEST_F(SplashReaderTest, RefusesAnErasedSplashAreaAsErased) {
    EXPECT_EQ(Refusal(), "no picture yet: the splash area is erased");
    try {
        LocateSplash(Flash());
    } catch (const SplashError& error) {
        EXPECT_TRUE(error.erased());
    }
}

// What an update cut short leaves (the header block erased, the pieces after
// it written), or a start block written with nothing but 0xFF, is no erased area.
TEST_F(SplashReaderTest, RefusesAnErasedStartBlockBeforeAWrittenOneAsNoPicture) {
    const struct {
        const char* name;
        void (*lay)(HandBuiltBoard&);
    } cases[] = {
        {"the next good block written", [](HandBuiltBoard& hand) { hand.WritePiece(260, MakeBmpLike(8192)); }},
        {"the start block's sectors programmed with 0xFF",
         [](HandBuiltBoard& hand) { hand.WritePiece(259, std::vector<std::uint8_t>(8192, 0xFF)); }},
    };
    for (const auto& c : cases) {
        HandBuiltBoard hand(blocks_);
        for (const std::uint32_t block : {10u, 200u, 258u, 261u}) hand.MarkBad(block);
        c.lay(hand);
        try {
            LocateSplash(RawFlash(board::NandImage::Open(hand.image(), board::FlashGeometry{2, blocks_, 4, 2048, 64},
                                                         board::NandImage::Access::ReadOnly)));
            ADD_FAILURE() << c.name << ": no refusal";
        } catch (const SplashError& error) {
            EXPECT_EQ(std::string(error.what()), "no picture: block 259 does not start with BM") << c.name;
            EXPECT_FALSE(error.erased()) << c.name;
        }
    }
}

TEST_F(SplashReaderTest, RefusesASizeBelowTheBmpHeaderButTakesTheHeaderAlone) {
    hand_.WritePiece(259, MakeBmpHeaderDeclaring(53));
    EXPECT_EQ(Refusal(),
              "the picture at block 259 (where logical block 256 maps to) gives its size as 53 bytes, "
              "less than the 54-byte BMP header");
    // Same block with a header one byte larger, the smallest size accepted.
    hand_.WritePiece(259, MakeBmpHeaderDeclaring(54));
    EXPECT_EQ(LocateSplash(Flash()).blocks, (std::vector<std::uint32_t>{259}));
}

TEST(SplashStart, IsTheShiftedBlockNotTheGoodBlockOfTheSameRank) {
    // Blocks 10 and 200 at or below 256 shift it to 258, which is good. Bad
    // block 257 is not counted; with it, the good block of rank 256 is 259.
    HandBuiltBoard hand(300);
    for (const std::uint32_t block : {10u, 200u, 257u}) hand.MarkBad(block);
    const auto flash = [&hand] {
        return RawFlash(board::NandImage::Open(hand.image(), board::FlashGeometry{2, 300, 4, 2048, 64},
                                               board::NandImage::Access::ReadOnly));
    };
    // Puts a picture where counting good blocks would look; the start is still 258, which holds
    // none, so locating must fail.
    hand.WritePicture({259}, MakeBmpLike(100));
    EXPECT_EQ(SplashStartBlock(flash()), 258u);
    EXPECT_THROW(LocateSplash(flash()), SplashError);

    hand.WritePicture({258}, MakeBmpLike(100));
    EXPECT_EQ(LocateSplash(flash()).blocks, (std::vector<std::uint32_t>{258}));
}

TEST(SplashStart, AFlashEndingBeforeTheSplashAreaHasNoStart) {
    // The blocks past the end count as bad, so the shift runs off the region.
    HandBuiltBoard hand(100);
    const RawFlash flash(board::NandImage::Open(hand.image(), board::FlashGeometry{2, 100, 4, 2048, 64},
                                                board::NandImage::Access::ReadOnly));
    // Blocks 100 to 256 add 157 to the shift, giving 413, and no good block follows up to the
    // region's end.
    EXPECT_EQ(SplashStartBlock(flash), std::nullopt);
    try {
        LocateSplash(flash);
        // Without this, a call that throws nothing would let the test pass.
        FAIL() << "no refusal";
    } catch (const SplashError& error) {
        EXPECT_STREQ(error.what(),
                     "no good block for the splash start: logical block 256 maps past the reserved "
                     "region's 16384 blocks");
    }
}

}  // namespace
}  // namespace splash::tool
