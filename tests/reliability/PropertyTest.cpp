// Updates on randomised boards, run in-process through the real system and
// judged by an independent model of the flash layout: the update succeeds
// exactly when the picture fits in what the flash can take, the boot loader
// then reads the picture back, and no byte the update had no business with
// changes, whether it succeeded or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <string>

#include "model/CaseCheck.h"

namespace splash::reliability {
namespace {

constexpr std::uint64_t kDefaultSeed = 20240611;
constexpr std::uint64_t kDefaultCases = SPLASH_PROPERTY_DEFAULT_CASES;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (*end != '\0') throw std::invalid_argument(std::string(name) + " is not a number: " + text);
    return value;
}

struct Tally {
    std::array<int, kOutcomes> outcomes{};
    std::array<int, kSizeKinds> sizes{};
    std::array<int, kHeaderKinds> headers{};
    int driverRoute = 0;
    int coversRegion = 0;
    int eraseFailuresSteppedOver = 0;
    int writeFailures = 0;
    int unreadBlocksMarked = 0;
    int bootLoaderReads = 0;

    void Add(const BoardCase& boardCase, const CaseReport& report) {
        ++outcomes[static_cast<std::size_t>(report.plan.outcome)];
        ++sizes[static_cast<std::size_t>(boardCase.sizeKind)];
        ++headers[static_cast<std::size_t>(boardCase.headerKind)];
        driverRoute += boardCase.config.kernel_route ? 0 : 1;
        coversRegion += report.flashCoversRegion ? 1 : 0;
        for (const Step& step : report.plan.steps) {
            eraseFailuresSteppedOver += step.kind == Step::Kind::EraseFailed ? 1 : 0;
            writeFailures += step.kind == Step::Kind::WriteFailed ? 1 : 0;
            unreadBlocksMarked += step.kind == Step::Kind::Marked && report.plan.tableUnread[step.block] ? 1 : 0;
        }
        bootLoaderReads += report.bootLoaderRead ? 1 : 0;
    }

    void Print(std::ostream& out, std::uint64_t run) const {
        out << "[property] " << run << " cases run\n[property] outcomes:";
        for (int i = 0; i < kOutcomes; ++i) out << " " << OutcomeName(static_cast<Outcome>(i)) << " " << outcomes[static_cast<std::size_t>(i)] << ";";
        out << "\n[property] picture sizes:";
        for (int i = 0; i < kSizeKinds; ++i) out << " " << SizeKindName(static_cast<SizeKind>(i)) << " " << sizes[static_cast<std::size_t>(i)] << ";";
        out << "\n[property] picture headers:";
        for (int i = 0; i < kHeaderKinds; ++i) out << " " << HeaderKindName(static_cast<HeaderKind>(i)) << " " << headers[static_cast<std::size_t>(i)] << ";";
        out << "\n[property] driver route " << driverRoute << ", flash at least the reserved region " << coversRegion
            << ", erase failures stepped over " << eraseFailuresSteppedOver << ", write failures " << writeFailures
            << ", unread blocks marked in passing " << unreadBlocksMarked
            << "\n[property] boot loader read-backs, each exactly the picture: " << bootLoaderReads << "\n";
    }
};

// The cases are dealt out to shards that CTest runs side by side: shard k
// runs cases k, k + kShards, ... of the same sequence, so that together the
// shards run every case, each with the seed it has always had.
constexpr std::uint64_t kShards = 4;

class RandomBoards : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(RandomBoards, UpdateSucceedsExactlyWhenThePictureFits) {
    const std::uint64_t shard = GetParam();
    const std::uint64_t seed = EnvNumber("SPLASH_PROPERTY_SEED", kDefaultSeed);
    const std::uint64_t cases = EnvNumber("SPLASH_PROPERTY_CASES", kDefaultCases);
    std::cout << "[property] seed " << seed << ", " << cases << " cases (SPLASH_PROPERTY_SEED, SPLASH_PROPERTY_CASES), shard "
              << shard << " of " << kShards << "\n";

    const TempDirectory root;
    Tally tally;
    std::uint64_t run = 0;
    for (std::uint64_t index = shard; index < cases && !HasFailure(); index += kShards, ++run) {
        // Each case has a seed of its own, so one failing case is repeated alone.
        Rng rng(seed + index);
        const BoardCase boardCase = RandomCase(rng);
        SCOPED_TRACE("case " + std::to_string(index) + ": SPLASH_PROPERTY_SEED=" + std::to_string(seed + index) +
                     " SPLASH_PROPERTY_CASES=1 repeats it (in shard 0)");
        const std::filesystem::path dir = root.path() / ("case-" + std::to_string(index));
        CaseReport report;
        CheckCase(boardCase, dir, report);
        std::filesystem::remove_all(dir);
        tally.Add(boardCase, report);
    }
    tally.Print(std::cout, run);
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomBoards, ::testing::Range<std::uint64_t>(0, kShards),
                         [](const auto& info) { return "Shard" + std::to_string(info.param); });

// Boards picked by hand, each with the outcome and the piece blocks worked
// out on paper, so that the model itself is held to the layout rules.
struct FixedCase {
    const char* name;
    BoardCase boardCase;
    Outcome outcome;
    std::vector<std::uint32_t> pieceBlocks;
};

// 128 KiB blocks: the reserved region is blocks 0 to 1023 and the splash
// starts at logical block 16.
BoardCase Board(std::uint32_t blocks, std::vector<std::uint32_t> factoryBad, SizeKind size,
                std::uint32_t severalBlocks = 2, std::uint32_t severalTail = 0) {
    BoardCase boardCase;
    boardCase.config.flash = {2, blocks, 64, 2048, 64};
    for (std::uint32_t block : factoryBad) boardCase.factoryBad.push_back({block, 0x00});
    boardCase.sizeKind = size;
    boardCase.severalBlocks = severalBlocks;
    boardCase.severalTail = severalTail;
    boardCase.contentSeed = 0x5EED0000u + blocks;
    return boardCase;
}

BoardCase WithFaults(BoardCase boardCase, std::vector<std::uint32_t> eraseFail, std::vector<std::uint32_t> writeFail,
                     std::vector<std::uint32_t> statusFail = {}) {
    boardCase.config.faults = {
        .erase_fail = std::move(eraseFail), .write_fail = std::move(writeFail), .status_fail = std::move(statusFail)};
    return boardCase;
}

BoardCase WithHeader(BoardCase boardCase, HeaderKind kind) {
    boardCase.headerKind = kind;
    return boardCase;
}

BoardCase OnDriverRoute(BoardCase boardCase) {
    boardCase.config.kernel_route = false;
    return boardCase;
}

BoardCase WithOldContent(BoardCase boardCase, std::vector<std::uint32_t> blocks) {
    boardCase.oldContent = std::move(blocks);
    return boardCase;
}

std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t end, std::vector<std::uint32_t> skip = {}) {
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t b = first; b < end; ++b) {
        if (std::find(skip.begin(), skip.end(), b) == skip.end()) blocks.push_back(b);
    }
    return blocks;
}

BoardCase LargeFlash() {
    // 512 KiB blocks: 256 reserved blocks, the splash at block 4; one block
    // past the reserved region, and an image of over 128 MiB.
    BoardCase boardCase;
    boardCase.config.flash = {2, 257, 128, 4096, 128};
    boardCase.factoryBad = {{100, 0x00}, {2, 0x7F}};
    boardCase.sizeKind = SizeKind::RoomExactly;
    boardCase.contentSeed = 0x1A26E;
    return boardCase;
}

void PrintTo(const FixedCase& fixed, std::ostream* out) { *out << fixed.name; }

class FixedBoards : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedBoards, MatchTheLayoutWorkedOutByHand) {
    const FixedCase& fixed = GetParam();
    const TempDirectory root;
    CaseReport report;
    CheckCase(fixed.boardCase, root.path() / "board", report);
    EXPECT_EQ(report.plan.outcome, fixed.outcome) << OutcomeName(report.plan.outcome);
    EXPECT_EQ(report.plan.pieceBlocks, fixed.pieceBlocks);
    EXPECT_EQ(report.bootLoaderRead, fixed.outcome == Outcome::Written);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, FixedBoards,
    ::testing::Values(
        FixedCase{"EraseFailureAtTheStartMovesToTheNextBlock",
                  WithOldContent(WithFaults(Board(40, {}, SizeKind::SeveralBlocks, 3), {16}, {}), {15, 16, 17, 20}),
                  Outcome::Written, {17, 18, 19}},
        FixedCase{"TheSameOnTheDriverRoute",
                  OnDriverRoute(WithFaults(Board(40, {}, SizeKind::SeveralBlocks, 3), {16}, {})),
                  Outcome::Written, {17, 18, 19}},
        FixedCase{"BadBlocksBelowTheStartShiftIt", Board(40, {3, 10, 18}, SizeKind::BlockPlusOne),
                  Outcome::Written, {19, 20}},
        // Two bad blocks at or below logical block 16, the start itself one of them.
        FixedCase{"BadLogicalStartCountsAsBelowIt", Board(40, {5, 16}, SizeKind::BlockLessOne), Outcome::Written,
                  {18}},
        FixedCase{"ShiftedStartIsNotTheGoodBlockOfThatRank", Board(40, {0, 1, 3, 17}, SizeKind::BlockLessOne),
                  Outcome::Written, {19}},
        // Pictures the boot loader could not show leave the old one untouched.
        FixedCase{"APictureWithoutBmIsRefusedUntouched",
                  WithOldContent(WithHeader(Board(40, {}, SizeKind::SeveralBlocks, 2), HeaderKind::NotBm), {16, 17}),
                  Outcome::Unshowable, {}},
        FixedCase{"ALengthBeyondTheFileIsRefusedUntouched",
                  WithOldContent(WithHeader(Board(40, {}, SizeKind::Block), HeaderKind::LengthBeyondFile), {16}),
                  Outcome::Unshowable, {}},
        FixedCase{"ALengthBelowTheHeadersIsRefusedUntouched",
                  WithHeader(Board(40, {}, SizeKind::BlockPlusOne), HeaderKind::LengthBelowHeaders),
                  Outcome::Unshowable, {}},
        // One byte cannot hold "BM": no picture for the boot loader.
        FixedCase{"OneByteIsRefused", Board(40, {}, SizeKind::OneByte), Outcome::Unshowable, {}},
        FixedCase{"ErasureFailuresInARowAndAFactoryBadBlock",
                  WithFaults(Board(40, {18}, SizeKind::SeveralBlocks, 2), {16, 17}, {}), Outcome::Written, {19, 20}},
        FixedCase{"FlashEndingBeforeTheSplashHasNoStart", Board(12, {}, SizeKind::Block),
                  Outcome::StartUnmapped, {}},
        FixedCase{"RoomPlusOneIsRefusedUntouched", WithOldContent(Board(30, {20}, SizeKind::RoomPlusOne), {16, 17}),
                  Outcome::TooLarge, {}},
        FixedCase{"RoomExactlyFillsTheFlashToItsEnd", Board(30, {20}, SizeKind::RoomExactly), Outcome::Written,
                  Range(16, 30, {20})},
        FixedCase{"OneBlockNeedsNoBlockAfterIt", Board(17, {}, SizeKind::Block), Outcome::Written, {16}},
        FixedCase{"EmptyPictureIsRefused", WithOldContent(Board(20, {}, SizeKind::Empty), {16}),
                  Outcome::Unshowable, {}},
        FixedCase{"EraseFailureEatsTheLastBlockOfRoom",
                  WithFaults(Board(30, {}, SizeKind::RoomExactly), {25}, {}), Outcome::RanOut,
                  Range(16, 30, {25})},
        FixedCase{"WriteFailureStopsAfterTheErase",
                  WithOldContent(WithFaults(Board(40, {}, SizeKind::SeveralBlocks, 3), {}, {17}), {17}),
                  Outcome::WriteFailed, {16}},
        // The scan cannot read block 17's status and takes it for bad; the
        // writer marks it as it passes, so that the boot loader steps over it too.
        FixedCase{"UnreadBlockBetweenPiecesIsMarked",
                  WithOldContent(WithFaults(Board(40, {}, SizeKind::SeveralBlocks, 3), {}, {}, {17}), {17}),
                  Outcome::Written, {16, 18, 19}},
        FixedCase{"UnreadBlockPassedAfterAnEraseFailureIsMarked",
                  WithFaults(Board(40, {}, SizeKind::SeveralBlocks, 2), {16}, {}, {17}), Outcome::Written, {18, 19}},
        // Below the start it would shift the writer's start but not the boot loader's.
        FixedCase{"UnreadBlockBelowTheStartIsRefused",
                  WithOldContent(WithFaults(Board(40, {}, SizeKind::SeveralBlocks, 2), {}, {}, {4}), {16, 17}),
                  Outcome::UnreadAtStart, {}},
        FixedCase{"UnreadBlockBelowTheStartRefusesAnEmptyPicture",
                  WithFaults(Board(40, {}, SizeKind::Empty), {}, {}, {16}), Outcome::UnreadAtStart, {}},
        // Block 16 neither erases nor takes its bad mark: the update ends with
        // the old picture untouched.
        FixedCase{"EraseFailedBlockThatRefusesItsMark",
                  WithOldContent(WithFaults(Board(40, {}, SizeKind::SeveralBlocks, 2), {16}, {16}), {16, 17}),
                  Outcome::MarkFailed, {}},
        FixedCase{"UnreadBlockThatRefusesItsMark",
                  WithFaults(Board(40, {}, SizeKind::SeveralBlocks, 2), {}, {17}, {17}), Outcome::MarkFailed, {16}},
        // The header block is erased first; a later write failure leaves no picture.
        FixedCase{"HeaderBlockWriteFailsLast",
                  WithOldContent(WithFaults(Board(40, {}, SizeKind::SeveralBlocks, 3), {}, {16}), {16, 17, 18}),
                  Outcome::WriteFailed, {16, 17, 18}},
        FixedCase{"FlashLargerThanTheRegionFilledToTheRegionsEnd", LargeFlash(), Outcome::Written,
                  Range(5, 256, {100})}),
    [](const ::testing::TestParamInfo<FixedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splash::reliability
