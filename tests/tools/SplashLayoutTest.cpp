#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "SplashLayout.h"

namespace splash::tool {
namespace {

// "X" a bad block, "." a good one.
BadBlockTable Table(const std::string& blocks) {
    BadBlockTable table;
    for (const char c : blocks) table.push_back(c == 'X');
    return table;
}

struct MapCase {
    const char* blocks;
    std::uint32_t logical;
    std::optional<std::uint32_t> physical;  // worked out by hand
};

void PrintTo(const MapCase& c, std::ostream* out) {
    *out << '"' << c.blocks << "\" logical " << c.logical;
}

std::string CaseName(const ::testing::TestParamInfo<MapCase>& info) {
    std::string name = info.param.blocks;
    for (char& c : name) c = c == 'X' ? 'X' : 'o';
    return (name.empty() ? std::string("empty") : name) + "_" + std::to_string(info.param.logical);
}

class MapLogicalBlockTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapLogicalBlockTest, ShiftsByTheBadBlocksAtOrBelowThenStepsOverBadOnes) {
    const MapCase& c = GetParam();
    EXPECT_EQ(MapLogicalBlock(Table(c.blocks), c.logical), c.physical)
        << c.blocks << ", logical " << c.logical;
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, MapLogicalBlockTest,
    ::testing::Values(
        // Two bad at or below 2 shift it to 4, which is good; the third good block would be 5.
        MapCase{"XX.X..", 2, 4},
        // Two bad at or below 1 give 3, bad, so on to 4.
        MapCase{"XX.X..", 1, 4}, MapCase{"XX.X..", 0, 2}, MapCase{"......", 2, 2},
        MapCase{"......", 5, 5}, MapCase{"X.....", 0, 1}, MapCase{"..X...", 2, 3},
        // The logical block itself counts when it is bad: 2 + 2 = 4.
        MapCase{"X.X...", 2, 4},
        // A bad block above the logical index is not counted.
        MapCase{"...X..", 2, 2},
        // Not counted, but stepped over when the shift lands on it.
        MapCase{"X..X..", 2, 4},
        // Two bad at or below 3 give 5; the good block of rank 3 would be 7.
        MapCase{"X.X.X.X.", 3, 5}, MapCase{"....XX", 3, 3},
        // 4 + 1 = 5 is bad and nothing good follows.
        MapCase{"....XX", 4, std::nullopt},
        // The shift alone runs past the end.
        MapCase{"XXX..", 2, std::nullopt}, MapCase{"XXXXXX", 2, std::nullopt},
        // At or past the end of the table, or an empty one.
        MapCase{"......", 6, std::nullopt}, MapCase{"", 0, std::nullopt}),
    CaseName);

TEST(ReservedRegion, BlockCountsAreIntegerQuotients) {
    struct Case {
        std::uint32_t blockBytes, reserved, splashStart;
    };
    const Case cases[] = {
        {128 * 1024, 1024, 16}, {256 * 1024, 512, 8}, {192 * 1024, 682, 10},
        {8192, 16384, 256},     {512, 262144, 4096},  {0x10000000, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReservedBlockCountFor(c.blockBytes), c.reserved) << c.blockBytes;
        EXPECT_EQ(LogicalSplashStartFor(c.blockBytes), c.splashStart) << c.blockBytes;
    }
}

TEST(NextGoodBlock, SkipsBadBlocksAndStopsAtTheEnd) {
    const BadBlockTable table = Table(".XX.X.X");
    EXPECT_EQ(NextGoodBlock(table, 0), 3u);
    EXPECT_EQ(NextGoodBlock(table, 3), 5u);
    EXPECT_EQ(NextGoodBlock(table, 5), std::nullopt);
    EXPECT_EQ(NextGoodBlock(table, 6), std::nullopt);
}

TEST(GoodBlocksFrom, CountsTheGoodBlocksToTheEnd) {
    const BadBlockTable table = Table(".XX.X..");
    EXPECT_EQ(GoodBlocksFrom(table, 0), 4u);
    EXPECT_EQ(GoodBlocksFrom(table, 1), 3u);
    EXPECT_EQ(GoodBlocksFrom(table, 6), 1u);
    EXPECT_EQ(GoodBlocksFrom(table, 7), 0u);
}

}  // namespace
}  // namespace splash::tool
