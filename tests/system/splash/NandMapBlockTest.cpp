#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/splash/BlockTable.h"

namespace splash {
namespace {

constexpr std::uint32_t G = 0;                 // a usable block
constexpr std::uint32_t B = BLOCK_STATUS_BAD;  // a bad one

struct Mapping {
    const char* name;
    std::vector<std::uint32_t> table;  // the status table; its size is ReservedBlockCount
    std::uint32_t scanStart;
    std::uint32_t logical;
    bool found;
    std::uint32_t physical;
    std::uint32_t scanStartAfter;
};

void PrintTo(const Mapping& c, std::ostream* out) { *out << c.name; }

class MapBlock : public ::testing::TestWithParam<Mapping> {};

TEST_P(MapBlock, ShiftsByTheBadBlocksAtOrBelowTheLogicalIndex) {
    const Mapping& c = GetParam();
    // The table is exactly as long as the count, so a read past it is caught.
    std::vector<std::uint32_t> table = c.table;
    NandContext nand;
    nand.ReservedBlockCount = static_cast<std::uint32_t>(table.size());
    nand.ReservedBlockStatus = table.empty() ? nullptr : table.data();
    nand.ScanStart = c.scanStart;

    std::uint32_t physical = 0xDEAD;
    EXPECT_EQ(Nand_MapBlock(nand, c.logical, physical), c.found ? 1 : 0);
    EXPECT_EQ(physical, c.found ? c.physical : 0xDEADu);
    EXPECT_EQ(nand.ScanStart, c.scanStartAfter);
    EXPECT_EQ(table, c.table) << "the table is only read";
}

INSTANTIATE_TEST_SUITE_P(
    NandMapBlock, MapBlock,
    ::testing::Values(
        // Two bad blocks at or below 2 give 4, which is good; the third good block would be 5.
        Mapping{"TwoBadAtOrBelowLandsOnAGoodBlock", {B, B, G, B, G, G}, 0, 2, true, 4, 0},
        Mapping{"NoBadBlocks", {G, G, G, G}, 0, 2, true, 2, 0},
        Mapping{"BadBlockAboveTheLogicalIndexIsNotCounted", {G, G, B, G, G}, 0, 1, true, 1, 0},
        // One bad at or below 1 gives 2, which is bad, so the candidate moves on to 3.
        Mapping{"ShiftedOntoABadBlockStepsOver", {B, G, B, G, G}, 0, 1, true, 3, 0},
        Mapping{"LogicalZeroOnABadBlock", {B, G}, 0, 0, true, 1, 0},
        // The logical block itself counts: two bad at or below 1 give 3, though 2 is good.
        Mapping{"BadLogicalBlockCountsItself", {B, B, G, G}, 0, 1, true, 3, 0},
        Mapping{"EmptyRegionReadsNoTable", {}, 0, 0, false, 0, 0},
        Mapping{"LogicalAtTheEnd", {G, G, G}, 0, 3, false, 0, 0},
        Mapping{"LogicalAfterTheEnd", {G, G, G}, 0, 16, false, 0, 0},
        Mapping{"ScanStartAboveLogicalIsResetToZero", {B, B, G, B, G, G}, 5, 2, true, 4, 0},
        Mapping{"ScanStartAtOrBelowLogicalIsKept", {B, B, G, B, G, G}, 2, 2, true, 2, 2},
        Mapping{"ScanStartResetEvenWhenTheMappingFails", {G, G}, 9, 4, false, 0, 0},
        Mapping{"ShiftRunsOffTheEnd", {G, G, G, B, B, B}, 0, 3, false, 0, 0},
        Mapping{"BadRunAtTheEndAfterAGoodCandidate", {G, G, G, B, B, B}, 0, 2, true, 2, 0},
        Mapping{"SteppingOverRunsOffTheEnd", {G, B, G, G, B, B}, 0, 3, false, 0, 0},
        Mapping{"LastBlockIsTheOnlyGoodOne", {B, B, B, B, B, G}, 0, 0, true, 5, 0},
        Mapping{"AllBad", {B, B, B}, 0, 0, false, 0, 0},
        // Only the exact value 2 is bad.
        Mapping{"OtherStatusValuesAreUsable", {6, 3, 1, 0xFFFFFFFFu, G}, 0, 3, true, 3, 0}),
    [](const ::testing::TestParamInfo<Mapping>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splash
