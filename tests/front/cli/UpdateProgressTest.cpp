// The progress line, fed the system's console text as a run writes it.
#include "front/cli/UpdateProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace splash::cli {
namespace {

// What a run on a board of 128 KiB blocks writes before its marks.
std::string RunStart(const std::string& blockBytesHex, const std::string& pictureBytes,
                     const std::string& path = "\\usbdisk\\logo.bmp") {
    // The block size goes in as bare hex digits, since the "0x" is written here, while the picture
    // size is decimal. The text stops right after "update->" with no line end, so a test appends
    // its "#" marks directly behind it.
    return "FMD_GetInfo: Get NandFlash Info successfully\r\n"
           "Nand_Init: NbBytePerSector = 2048\n"
           "Nand_Init: NbSectorPerBlock = 64\n"
           "Nand_Init: NbBytePerBlock = 0x" + blockBytesHex + "\n"
           "Nand_Init: NbBlock = 1024\n"
           "Nand_Init: 1024 reserved blocks with 0 bad blocks.\r\n"
           "start to update splash...\n"
           "Nand_UpdateSplash: size of " + path + " = " + pictureBytes + " bytes\n"
           "update->";
}

// The leading line end closes the line of marks, so this text must come straight after the last
// "#".
const std::string kDone = "\nUpdate is done, reset the system please.\n";

// A terminal's line as the progress leaves it: "\r" goes back to its start,
// every other character writes over the one there. Keeps each draw too.
struct Terminal {
    std::string line;
    // Never runs past the end of the line: it moves on by one after each character and only "\r"
    // resets it, so indexing the line with it is valid.
    std::size_t column = 0;
    std::vector<std::string> draws;

    // The returned function holds a pointer to this terminal. The terminal must therefore be
    // declared before the progress that draws on it, which may still draw while it is being
    // destroyed.
    UpdateProgress::Draw Draw() {
        return [this](std::string_view text) {
            draws.emplace_back(text);
            for (const char c : text) {
                if (c == '\r') {
                    column = 0;
                    continue;
                }
                // A shorter text leaves the tail of a longer one standing, as on a real terminal,
                // so a line goes away only when spaces are written over it.
                if (column == line.size()) line += c; else line[column] = c;
                ++column;
            }
        };
    }
    // The line as a person reads it: nothing when only spaces are left.
    std::string Shown() const {
        const std::size_t end = line.find_last_not_of(' ');
        return end == std::string::npos ? "" : line.substr(0, end + 1);
    }
};

// The last piece may be shorter, as substr stops at the end of the text. A piece size of 0 would
// loop forever.
void FeedInPieces(UpdateProgress& progress, const std::string& text, std::size_t pieceSize) {
    for (std::size_t at = 0; at < text.size(); at += pieceSize) progress.Take(text.substr(at, pieceSize));
}

TEST(UpdateProgress, DrawsEachBlockInPlaceAndTakesTheLineAwayAtTheEnd) {
    Terminal terminal;
    UpdateProgress progress(true, terminal.Draw());
    progress.Take(RunStart("20000", "263144"));
    // Both sizes are known by now, but the line waits for the first mark.
    EXPECT_TRUE(terminal.draws.empty());
    progress.Take("#");
    // 263144 bytes are two blocks of 131072 and 1000 bytes more, hence 3 blocks. Percentages are
    // cut, not rounded: 2 of 3 gives 66.
    EXPECT_EQ(terminal.Shown(), "splash-update: block 1 of 3 (33%)");
    progress.Take("#");
    EXPECT_EQ(terminal.Shown(), "splash-update: block 2 of 3 (66%)");
    progress.Take("#");
    EXPECT_EQ(terminal.Shown(), "splash-update: block 3 of 3 (100%)");
    progress.Take("\n");
    EXPECT_EQ(terminal.Shown(), "");
    EXPECT_EQ(terminal.column, 0u);
    progress.Take("Update is done, reset the system please.\n");
    // One draw for each of the three marks and one to blank the line; the closing message causes
    // none.
    EXPECT_EQ(terminal.draws.size(), 4u);
}

// Wherever the console's text is cut, the count is the marks so far and the
// total the picture's blocks; the line is gone after the last one.
TEST(UpdateProgress, CountsTheSameWhereverTheTextIsCut) {
    const std::string run = RunStart("20000", "263144") + "###" + kDone;
    // The text before the marks holds no "#", so this finds the third mark, the one with the line
    // end behind it.
    const std::size_t lastMark = run.find("#\n");
    // Both ends are included, so an empty piece is fed first at cut 0 and last at the full length.
    for (std::size_t cut = 0; cut <= run.size(); ++cut) {
        Terminal terminal;
        UpdateProgress progress(true, terminal.Draw());
        const std::string before = run.substr(0, cut);
        progress.Take(before);
        const auto marks = std::count(before.begin(), before.end(), '#');
        // With the cut just behind the last mark its line end is still to come, and "block 3 of 3
        // (100%)" must still stand; one character later it is gone.
        const bool ended = cut > lastMark + 1;
        EXPECT_EQ(terminal.Shown(), marks == 0 || ended ? ""
                                                        : "splash-update: block " + std::to_string(marks) +
                                                              " of 3 (" + std::to_string(marks * 100 / 3) + "%)")
            << "cut at " << cut;
        progress.Take(run.substr(cut));
        EXPECT_EQ(terminal.Shown(), "") << "cut at " << cut;
        // An empty line at the end would also fit a run that drew nothing, so the last two draws
        // are checked: the full count, then the blanking.
        ASSERT_GE(terminal.draws.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(terminal.draws[terminal.draws.size() - 2], "\rsplash-update: block 3 of 3 (100%)")
            << "cut at " << cut;
    }
}

struct Total {
    // Without "0x", which RunStart writes in front.
    const char* blockBytesHex;
    std::uint64_t pictureBytes;
    std::uint64_t blocks;
};

class UpdateProgressTotal : public ::testing::TestWithParam<Total> {};

TEST_P(UpdateProgressTotal, IsThePictureSizeInWholeBlocks) {
    const Total total = GetParam();
    Terminal terminal;
    UpdateProgress progress(true, terminal.Draw());
    // Pieces of 7 characters split the words and numbers the total is read from. The single mark
    // makes the percentage 100 / blocks: 100 for one block, 0 for 1008.
    FeedInPieces(progress, RunStart(total.blockBytesHex, std::to_string(total.pictureBytes)) + "#", 7);
    EXPECT_EQ(terminal.Shown(), "splash-update: block 1 of " + std::to_string(total.blocks) + " (" +
                                    std::to_string(100 / total.blocks) + "%)");
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, UpdateProgressTotal,
    ::testing::Values(Total{"20000", 1, 1},                        // less than a block
                      Total{"20000", 2 * 0x20000, 2},              // blocks exactly
                      Total{"20000", 2 * 0x20000 + 1, 3},          // a byte into the next
                      Total{"20000", 1008 * 0x20000 - 5, 1008},    // the largest picture
                      Total{"c000", 5 * 0xc000 - 1, 5}));          // hex digits past 9

TEST(UpdateProgress, ReadsTheSizeFromTheLineEndWhateverThePathHolds) {
    Terminal terminal;
    UpdateProgress progress(true, terminal.Draw());
    // Taking the first " = 9 bytes" as the size would give 1 block. The real size, 262145, is two
    // blocks and one byte, so 3.
    progress.Take(RunStart("20000", "262145", "\\usbdisk\\a = 9 bytes.bmp") + "#");
    EXPECT_EQ(terminal.Shown(), "splash-update: block 1 of 3 (33%)");
}

TEST(UpdateProgress, TakesTheLineAwayWhenAFailureEndsTheMarks) {
    Terminal terminal;
    UpdateProgress progress(true, terminal.Draw());
    FeedInPieces(progress, RunStart("20000", "263144") + "##", 1);
    EXPECT_EQ(terminal.Shown(), "splash-update: block 2 of 3 (66%)");
    // The message follows the marks with no line end between, so its first words have to end the
    // line too.
    progress.Take("Nand_UpdateSplash: write block[18] failed!\n");
    EXPECT_EQ(terminal.Shown(), "");
}

TEST(UpdateProgress, ClearedForOtherTextAndDrawnAgainWithTheNextBlock) {
    Terminal terminal;
    UpdateProgress progress(true, terminal.Draw());
    progress.Take(RunStart("20000", "263144") + "#");
    progress.Clear();
    EXPECT_EQ(terminal.Shown(), "");
    EXPECT_EQ(terminal.column, 0u);
    const std::size_t draws = terminal.draws.size();
    progress.Clear();  // nothing drawn: nothing to take away
    EXPECT_EQ(terminal.draws.size(), draws);
    // Clearing takes away only what is drawn: the count goes on from 1 to 2.
    progress.Take("#");
    EXPECT_EQ(terminal.Shown(), "splash-update: block 2 of 3 (66%)");
}

TEST(UpdateProgress, TakesTheLineAwayWhenItGoes) {
    Terminal terminal;
    {
        // The inner scope destroys the progress while the terminal is still there to be looked at.
        UpdateProgress progress(true, terminal.Draw());
        progress.Take(RunStart("20000", "263144") + "#");
        ASSERT_NE(terminal.Shown(), "");
    }
    EXPECT_EQ(terminal.Shown(), "");
    EXPECT_EQ(terminal.column, 0u);
}

TEST(UpdateProgress, DrawsNothingWhereNobodyWatches) {
    int draws = 0;
    {
        UpdateProgress progress(false, [&draws](std::string_view) { ++draws; });
        FeedInPieces(progress, RunStart("20000", "263144") + "###" + kDone, 1);
        // A second run left after its first mark, so that the clearing and the destruction both
        // come with a block counted and must still draw nothing.
        progress.Take(RunStart("20000", "263144") + "#");
        progress.Clear();
    }
    EXPECT_EQ(draws, 0);
}

TEST(UpdateProgress, DrawsNothingForRunsThatWriteNoBlock) {
    Terminal terminal;
    UpdateProgress progress(true, terminal.Draw());
    // The failure comes where the first mark would, so the total is known but no block was ever
    // counted.
    progress.Take(RunStart("20000", "263144") + "Nand_UpdateSplash: allocate header block buffer failed!\r\n");
    progress.Take("splash upadte failed!\n");
    EXPECT_TRUE(terminal.draws.empty());
}

}  // namespace
}  // namespace splash::cli
