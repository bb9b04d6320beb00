#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlockMap.h"
#include "support/HandBuiltBoard.h"
#include "targets/board/BoardConfig.h"
#include "targets/board/NandImage.h"

namespace splash::tool {
namespace {

using testing::HandBuiltBoard;

TEST(DrawBlockGrid, OneSymbolPerBlockInGroupsOfSixteenWithRightAlignedRowNumbers) {
    std::vector<BlockState> states(70, BlockState::Erased);
    states[0] = BlockState::Bad;
    states[1] = BlockState::ReservedReadOnly;
    states[2] = BlockState::Other;
    for (std::size_t block = 66; block < 70; ++block) states[block] = BlockState::Missing;
    const MapMarks marks{17, {17, 18, 20}};
    EXPECT_EQ(DrawBlockGrid(states, marks),
              " 0  XRo............. .S#.#........... ................ ................\n"
              "64  ..----\n");
}

TEST(DrawBlockGrid, MarksTheStartAloneWhenThereIsNoPicture) {
    const std::vector<BlockState> states(5, BlockState::Erased);
    EXPECT_EQ(DrawBlockGrid(states, MapMarks{3, {}}), "0  ...S.\n");
    EXPECT_EQ(DrawBlockGrid(states, MapMarks{}), "0  .....\n");
}

TEST(MapLegend, NamesEverySymbol) {
    EXPECT_EQ(MapLegend(),
              "legend: X bad  R reserved and read-only  . erased  o other  - past the end of the flash\n"
              "        S splash start  # rest of the picture\n");
}

// Each block of a hand-made flash, and the state its bytes give it.
TEST(ReservedBlockStates, JudgesEachBlockByItsBytes) {
    HandBuiltBoard hand(12);
    hand.MarkBad(1);
    hand.PokeSpare(2, 0, 5, 0xF0);  // any BadBlock value but 0xFF is bad
    hand.WritePiece(3, {0x01, 0x02});
    hand.PokeSpare(4, 0, 4, 0xFE);  // reserved but not read-only
    hand.PokeData(5, 100, 0x7F);
    hand.PokeSpare(6, 3, 20, 0x00);  // beyond the SectorInfo, still not erased
    hand.PokeSpare(7, 1, 4, 0xFC);   // the flags count in the first sector only

    board::FlashGeometry geometry{2, 12, 4, 2048, 64};
    const RawFlash flash(
        board::NandImage::Open(hand.image(), geometry, board::NandImage::Access::ReadOnly));
    const std::vector<BlockState> states = ReservedBlockStates(flash);
    ASSERT_EQ(states.size(), 16384u);
    const std::vector<BlockState> expected = {
        BlockState::Erased,  BlockState::Bad,    BlockState::Bad,    BlockState::ReservedReadOnly,
        BlockState::Other,   BlockState::Other,  BlockState::Other,  BlockState::Other,
        BlockState::Erased,  BlockState::Erased, BlockState::Erased, BlockState::Erased,
        BlockState::Missing, BlockState::Missing};
    EXPECT_EQ(std::vector<BlockState>(states.begin(), states.begin() + 14), expected);
    EXPECT_EQ(states.back(), BlockState::Missing);
}

}  // namespace
}  // namespace splash::tool
