// splash-update killed part-way through a large update, again and again at
// points spread over the whole write: the boot loader then shows the old
// picture, none, or the new one, never a mix of the two (the new one with its
// first block cut short only when the cut fell while that block, the last
// written, was being programmed); the flash outside
// the blocks the update was writing never changes, no good block ever comes
// to look bad, and the next update puts the picture where the boot loader
// finds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "BootLoaderReader.h"
#include "ChildProcess.h"
#include "KilledProgram.h"
#include "ProgramRunner.h"
#include "SplashShown.h"
#include "TestBoard.h"

namespace splash::testing {
namespace {

// A picture of 20 blocks, larger than a full-HD splash (16), with room on the
// flash past its end that the update must leave alone.
constexpr std::uint32_t kPieces = 20;
constexpr std::uint32_t kFactoryBad = 22;  // inside the splash: stepped over
constexpr std::uint32_t kEraseFails = 28;  // inside the splash: marked bad, stepped over
constexpr std::uint32_t kFlashBlocks = 48;

// The pieces' blocks: from the start block 16 on, past the two bad ones.
std::vector<std::uint32_t> PictureBlocks() {
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t b = 16; blocks.size() < kPieces; ++b) {
        if (b != kFactoryBad && b != kEraseFails) blocks.push_back(b);
    }
    return blocks;
}

// The last piece is short, so that its block ends in fill.
std::uint32_t PictureBytes() { return kPieces * kBlock - 1000; }

std::vector<std::vector<std::uint8_t>> Snapshot(const TestBoard& board) {
    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::uint32_t b = 0; b < kFlashBlocks; ++b) {
        std::vector<std::uint8_t> raw = board.BlockData(b);
        for (std::uint32_t s = 0; s < board.geometry().sectorsPerBlock; ++s) {
            const std::vector<std::uint8_t> spare = board.Spare(b, s);
            raw.insert(raw.end(), spare.begin(), spare.end());
        }
        blocks.push_back(std::move(raw));
    }
    return blocks;
}

// How many pieces of `picture` stand complete in their blocks.
std::uint32_t PiecesInPlace(const TestBoard& board, const std::vector<std::uint8_t>& picture) {
    const std::vector<std::uint32_t> blocks = PictureBlocks();
    std::uint32_t done = 0;
    for (std::uint32_t piece = 0; piece < blocks.size(); ++piece) {
        std::vector<std::uint8_t> expected(kBlock, 0xFF);
        const std::size_t from = std::size_t{piece} * kBlock;
        std::copy_n(picture.begin() + static_cast<std::ptrdiff_t>(from),
                    std::min<std::size_t>(kBlock, picture.size() - from), expected.begin());
        if (board.BlockData(blocks[piece]) == expected) ++done;
    }
    return done;
}

// An update that is not cut writes the picture whole, where the boot loader finds it.
void ExpectWholeUpdate(const TestBoard& board, const std::map<std::string, std::string>& env,
                       const std::vector<std::uint8_t>& picture) {
    const ProgramResult next = RunProgram(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"}, env);
    ASSERT_EQ(next.exitCode, 0) << next.out << next.err;
    const std::string done = "#\nUpdate is done, reset the system please.\n";
    ASSERT_GE(next.out.size(), done.size());
    EXPECT_EQ(next.out.substr(next.out.size() - done.size()), done);
    EXPECT_EQ(std::count(next.out.begin(), next.out.end(), '#'), kPieces);
    const BootLoaderReading reading = ReadSplashAsBootLoader(board.image(), board.geometry(), picture.size());
    EXPECT_EQ(reading.blocks, PictureBlocks());
    ASSERT_TRUE(reading.picture == picture) << "the boot loader does not read the picture back";
    EXPECT_EQ(PiecesInPlace(board, picture), kPieces);
    EXPECT_NE(board.Spare(kFactoryBad, 0)[5], 0xFF);
    EXPECT_NE(board.Spare(kEraseFails, 0)[5], 0xFF);
}

// Each block costs two writes of the image (erase, program), the header
// block's program the last of them. Kill points run from before the first
// write to that last one, every other write between: 24 rounds.
std::vector<int> KillPoints() {
    const int allWrites = 2 * static_cast<int>(kPieces);
    std::vector<int> killPoints{0, 1, 2, 3};
    for (int writes = 5; writes < allWrites - 2; writes += 2) killPoints.push_back(writes);
    killPoints.insert(killPoints.end(), {allWrites - 2, allWrites - 1, allWrites});
    return killPoints;
}

// The rounds are dealt out to shards that CTest runs side by side, each on a
// board of its own: shard k takes rounds k, k + kShards, ..., so that every
// shard cuts throughout the write. Together they run every round.
constexpr std::size_t kShards = 4;

class PowerLoss : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PowerLoss, KilledUpdatesLeaveOldNoneOrNewAndTheNextUpdateWrites) {
    const std::size_t shard = GetParam();
    // Under a checker (valgrind) a killed program reports nothing, and the
    // whole updates after the kills take the same paths in every shard: one
    // shard runs there, its rounds spread over the whole write as each shard's are.
    if (UnderTestWrapper() && shard != 0) GTEST_SKIP() << "shard 0 runs under the checker";
    TestBoard board({kFlashBlocks, 64, 2048, 64},
                    "  \"faults\": {\"erase_fail\": [" + std::to_string(kEraseFails) + "]},");
    board.MarkBad(kFactoryBad);
    const std::vector<std::uint32_t> blocks = PictureBlocks();
    const std::set<std::uint32_t> writable(blocks.begin(), blocks.end());
    const std::map<std::string, std::string> env{{"SPLASH_BOARD", board.boardEnv()}};
    const std::uint64_t imageBytes = std::filesystem::file_size(board.image());

    // An old picture to lose; this first update also marks block 40.
    std::vector<std::uint8_t> old = MakePicture(PictureBytes(), 100);
    board.PutFile("logo.bmp", old);
    ExpectWholeUpdate(board, env, old);

    const std::vector<int> killPoints = KillPoints();
    int rounds = 0;
    int kills = 0;
    std::set<std::uint32_t> progressSeen;
    std::map<Shown, int> shown;
    for (std::size_t round = shard; round < killPoints.size(); round += kShards) {
        ++rounds;
        SCOPED_TRACE("kill after " + std::to_string(killPoints[round]) + " writes of the image");
        // A new picture every round, so that a half-done round differs from the last one.
        const std::vector<std::uint8_t> picture = MakePicture(PictureBytes(), static_cast<std::uint8_t>(round + 1));
        board.PutFile("logo.bmp", picture);
        const std::vector<std::vector<std::uint8_t>> before = Snapshot(board);

        const KilledRun cut = RunAndKillAfterWrites(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"}, env,
                                                    board.image(), killPoints[round]);
        if (cut.killed) {
            ++kills;
            progressSeen.insert(PiecesInPlace(board, picture));
        } else {
            EXPECT_EQ(cut.exitCode, 0) << "an update that outran its kill must still succeed";
        }

        const Shown now = SplashShown(board, old, picture);
        ++shown[now];
        ASSERT_NE(now, Shown::Torn) << "the boot loader would show a mix of two pictures";
        // A first block cut short only for a cut inside the header block's
        // program: every other block holds the new piece (SplashShown checks
        // it), and the program was killed before it reported that block
        // written (its "#" comes last, and may reach the pipe a little late).
        if (now == Shown::NewCutShort) {
            ASSERT_TRUE(cut.killed) << "a first block cut short by an update that ended";
            EXPECT_LT(std::count(cut.out.begin(), cut.out.end(), '#'), kPieces) << cut.out;
        }
        ASSERT_EQ(std::filesystem::file_size(board.image()), imageBytes);
        const std::vector<std::vector<std::uint8_t>> after = Snapshot(board);
        for (std::uint32_t b = 0; b < kFlashBlocks; ++b) {
            if (writable.count(b) == 0) {
                ASSERT_TRUE(after[b] == before[b]) << "block " << b << " changed, outside the splash's blocks";
            }
            if (b != kFactoryBad && b != kEraseFails) {
                ASSERT_EQ(board.Spare(b, 0)[5], 0xFF) << "block " << b << " came to look bad";
            }
        }

        ExpectWholeUpdate(board, env, picture);
        old = picture;
    }

    std::cout << "[power loss] shard " << shard << ": " << rounds << " rounds, " << kills
              << " kills landed before the update ended; the boot loader then showed:";
    for (const auto& [what, count] : shown) std::cout << " " << ShownName(what) << " " << count << ";";
    std::cout << " complete pieces on the flash at the kills:";
    for (std::uint32_t pieces : progressSeen) std::cout << " " << pieces;
    std::cout << "\n";
    // Of all 24 rounds at least 14 kills land and 10 leave no picture; each
    // shard is held to its share, rounded up, so that the shards together are
    // held to at least as much.
    const int total = static_cast<int>(killPoints.size());
    EXPECT_GE(kills, (14 * rounds + total - 1) / total);
    EXPECT_GE(shown[Shown::None], (10 * rounds + total - 1) / total)
        << "most kills land while the header block is erased";
}

INSTANTIATE_TEST_SUITE_P(Shards, PowerLoss, ::testing::Range<std::size_t>(0, kShards),
                         [](const auto& info) { return "Shard" + std::to_string(info.param); });

}  // namespace
}  // namespace splash::testing
