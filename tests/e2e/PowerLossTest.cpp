// splash-update killed part-way through a large update, again and again at
// writes spread over the whole update, and halfway through some: the boot
// loader then shows the old picture, none, or the new one, each exactly where
// the cut fell, never a mix of the two (the new one with its first block cut
// short only when the cut fell while that block, the last written, was being
// programmed); the flash outside
// the blocks the update was writing never changes, no good block ever comes
// to look bad, and the next update puts the picture where the boot loader
// finds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "harness/BootLoaderReader.h"
#include "harness/ChildProcess.h"
#include "harness/KilledProgram.h"
#include "harness/ProgramRunner.h"
#include "harness/SplashShown.h"
#include "harness/TestBoard.h"

namespace splash::testing {
namespace {

// A picture of 20 blocks, larger than a full-HD splash (16), with room on the
// flash past its end that the update must leave alone.
constexpr std::uint32_t kPieces = 20;
constexpr std::uint32_t kStartBlock = 16;  // the splash's first block, the header's
constexpr std::uint32_t kBadBlock = 22;  // inside the splash: stepped over
constexpr std::uint32_t kEraseFailingBlock = 28;  // inside the splash: marked bad, stepped over
constexpr std::uint32_t kFlashBlocks = 48;

// The pieces' blocks: from the start block on, past the two bad ones.
std::vector<std::uint32_t> PictureBlocks() {
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t b = kStartBlock; blocks.size() < kPieces; ++b) {
        if (b != kBadBlock && b != kEraseFailingBlock) blocks.push_back(b);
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
    EXPECT_NE(board.Spare(kBadBlock, 0)[5], 0xFF);
    EXPECT_NE(board.Spare(kEraseFailingBlock, 0)[5], 0xFF);
}

// The writes of the image an update makes: the header block's erase first;
// then each other block's erase and program, two writes; the header block's
// program last.
constexpr int kAllWrites = 2 * static_cast<int>(kPieces);

// A cut falls right after `writes` writes of the image, or halfway through
// the next one (`midWrite`): half its bytes reach the image, as when the power
// fails while the chip is at work on a block.
struct Cut {
    int writes;
    bool midWrite;
};

std::string CutName(const Cut& cut) {
    return cut.midWrite ? "halfway through write " + std::to_string(cut.writes + 1)
                        : "after " + std::to_string(cut.writes) + " writes";
}

// The erase of the piece in `block`, the header block's aside: write 2p for
// the pth piece; its program is the next write.
int EraseOf(std::uint32_t block) {
    const std::vector<std::uint32_t> blocks = PictureBlocks();
    return 2 * static_cast<int>(std::find(blocks.begin(), blocks.end(), block) - blocks.begin());
}

// Each cut falls where the program stands still at a write, so each leaves the
// same flash every time, and one cut stands for every other of its kind: before
// the first write; after the header block's erase; after the erase and after
// the program of a block at the start, of the first block past each bad one,
// and of the last block; after the header block's program, the last write;
// and halfway through the header block's erase, a block's program and the
// header block's program. 14 rounds.
std::vector<Cut> Cuts() {
    std::vector<Cut> cuts{{0, false}, {1, false}};
    for (std::uint32_t block : {kStartBlock + 1, kBadBlock + 1, kEraseFailingBlock + 1, PictureBlocks().back()}) {
        cuts.push_back({EraseOf(block), false});
        cuts.push_back({EraseOf(block) + 1, false});
    }
    cuts.push_back({kAllWrites, false});
    for (int writes : {0, EraseOf(kStartBlock + 1), kAllWrites - 1}) cuts.push_back({writes, true});
    return cuts;
}

// What the boot loader shows after a cut: the old picture while the header
// block is whole, none from its erase until its program, the new picture
// after that, cut short inside it.
Shown ShownAfter(const Cut& cut) {
    if (cut.writes == 0 && !cut.midWrite) return Shown::Old;
    if (cut.writes == kAllWrites) return Shown::New;
    if (cut.writes == kAllWrites - 1 && cut.midWrite) return Shown::NewCutShort;
    return Shown::None;
}

// The new pieces complete on the flash after a cut: one for each block
// programmed, the header block's last.
std::uint32_t PiecesAfter(const Cut& cut) {
    if (cut.writes == kAllWrites) return kPieces;
    return cut.writes == 0 ? 0 : static_cast<std::uint32_t>(cut.writes - 1) / 2;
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
                    "  \"faults\": {\"erase_fail\": [" + std::to_string(kEraseFailingBlock) + "]},");
    board.MarkBad(kBadBlock);
    const std::vector<std::uint32_t> blocks = PictureBlocks();
    const std::set<std::uint32_t> writable(blocks.begin(), blocks.end());
    const std::map<std::string, std::string> env{{"SPLASH_BOARD", board.boardEnv()}};
    const std::uint64_t imageBytes = std::filesystem::file_size(board.image());

    // An old picture to lose; this first update also marks block 40.
    std::vector<std::uint8_t> old = MakePicture(PictureBytes(), 100);
    board.PutFile("logo.bmp", old);
    ExpectWholeUpdate(board, env, old);

    const std::vector<Cut> cuts = Cuts();
    for (std::size_t round = shard; round < cuts.size(); round += kShards) {
        const Cut& at = cuts[round];
        SCOPED_TRACE("power cut " + CutName(at) + " of the image");
        // A new picture every round, so that a half-done round differs from the last one.
        const std::vector<std::uint8_t> picture = MakePicture(PictureBytes(), static_cast<std::uint8_t>(round + 1));
        board.PutFile("logo.bmp", picture);
        const std::vector<std::vector<std::uint8_t>> before = Snapshot(board);

        const KilledRun cut = RunAndKillAfterWrites(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"}, env,
                                                    board.image(), at.writes, at.midWrite);
        ASSERT_TRUE(cut.killed) << "exit code " << cut.exitCode << ", signal " << cut.signal;
        EXPECT_EQ(cut.out.find("Update is done"), std::string::npos) << cut.out;
        EXPECT_EQ(ShownName(SplashShown(board, old, picture)), ShownName(ShownAfter(at)));
        EXPECT_EQ(PiecesInPlace(board, picture), PiecesAfter(at));
        ASSERT_EQ(std::filesystem::file_size(board.image()), imageBytes);
        const std::vector<std::vector<std::uint8_t>> after = Snapshot(board);
        for (std::uint32_t b = 0; b < kFlashBlocks; ++b) {
            if (writable.count(b) == 0) {
                ASSERT_TRUE(after[b] == before[b]) << "block " << b << " changed, outside the splash's blocks";
            }
            if (b != kBadBlock && b != kEraseFailingBlock) {
                ASSERT_EQ(board.Spare(b, 0)[5], 0xFF) << "block " << b << " came to look bad";
            }
        }

        ExpectWholeUpdate(board, env, picture);
        old = picture;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, PowerLoss, ::testing::Range<std::size_t>(0, kShards),
                         [](const auto& info) { return "Shard" + std::to_string(info.param); });

}  // namespace
}  // namespace splash::testing
