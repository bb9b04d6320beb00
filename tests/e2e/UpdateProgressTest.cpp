// splash-update with stderr on a terminal, as where a person watches it: a
// line with the block count is redrawn there and taken away again, while
// stdout, the flash and what the terminal finally reads are what a run
// without a terminal gives. The Windows program's stderr under Wine is a
// Unix terminal, never a Windows console: it shows no progress there, and
// only the run without a terminal is checked for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/TestBoard.h"
#include "harness/UnderStrace.h"

namespace splash::testing {
namespace {

constexpr std::uint32_t kPictureBlocks = 12;
constexpr const char* kNoConsole = "under Wine the Windows program's stderr is never a Windows console";

// The lines a terminal holds after `sent`: "\r" goes back to the line's
// start and what follows writes over it. The last line is the one the cursor
// is on; spaces at a line's end are not seen.
std::vector<std::string> TerminalLines(const std::string& sent) {
    std::vector<std::string> lines{""};
    std::size_t column = 0;
    for (const char c : sent) {
        std::string& line = lines.back();
        if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (c == '\r') {
            column = 0;
        } else {
            if (column == line.size()) line += c; else line[column] = c;
            ++column;
        }
    }
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

// Each count the terminal was shown, in order.
std::vector<std::string> CountsShown(const std::string& sent) {
    static const std::regex kCount("splash-update: block (\\d+) of (\\d+) \\((\\d+)%\\)");
    std::vector<std::string> counts;
    for (auto it = std::sregex_iterator(sent.begin(), sent.end(), kCount); it != std::sregex_iterator(); ++it) {
        counts.push_back((*it)[1].str() + " of " + (*it)[2].str() + " (" + (*it)[3].str() + "%)");
    }
    return counts;
}

std::vector<std::string> EveryCount(std::uint32_t blocks) {
    std::vector<std::string> counts;
    for (std::uint32_t n = 1; n <= blocks; ++n) {
        counts.push_back(std::to_string(n) + " of " + std::to_string(blocks) + " (" +
                         std::to_string(n * 100 / blocks) + "%)");
    }
    return counts;
}

// Two boards alike, each with the same picture of kPictureBlocks blocks.
struct TwoBoards {
    TestBoard plain;
    TestBoard watched;
    explicit TwoBoards(const std::string& extraJson = "") : plain({}, extraJson), watched({}, extraJson) {
        const std::vector<std::uint8_t> picture = MakePicture(kPictureBlocks * kBlock - 300);
        plain.PutFile("logo.bmp", picture);
        watched.PutFile("logo.bmp", picture);
    }
};

TEST(UpdateProgress, ATerminalSeesEveryBlockWhileStdoutStaysTheSame) {
    SKIP_FOR_WINDOWS_PROGRAM(kNoConsole);
    TwoBoards boards;
    const ProgramResult plain = Update(boards.plain, {"\\usbdisk\\logo.bmp"});
    const ProgramResult watched = UpdateWatched(boards.watched, {"\\usbdisk\\logo.bmp"});

    ASSERT_EQ(plain.exitCode, 0) << plain.out << plain.err;
    EXPECT_EQ(watched.exitCode, 0);
    EXPECT_EQ(watched.out, plain.out);
    EXPECT_EQ(boards.watched.ImageDigest(), boards.plain.ImageDigest());
    EXPECT_EQ(CountsShown(watched.err), EveryCount(kPictureBlocks));
    // Taken away at the end: the cursor at the start of an empty line, as
    // the run without a terminal leaves it.
    EXPECT_EQ(TerminalLines(watched.err), std::vector<std::string>{""});
    EXPECT_TRUE(watched.err.ends_with("\r")) << watched.err;
}

// A write the flash refuses ends the marks with the system's failure: the
// line is gone with them, and the terminal reads as a pipe does.
TEST(UpdateProgress, IsGoneWhenAFailedWriteEndsTheMarks) {
    SKIP_FOR_WINDOWS_PROGRAM(kNoConsole);
    constexpr std::uint32_t kRefusedBlock = 16 + 6;
    TwoBoards boards("  \"faults\": {\"program_fail\": [" + std::to_string(kRefusedBlock * 64) + "]},");
    const ProgramResult plain = Update(boards.plain, {"\\usbdisk\\logo.bmp"});
    const ProgramResult watched = UpdateWatched(boards.watched, {"\\usbdisk\\logo.bmp"});

    EXPECT_EQ(watched.exitCode, plain.exitCode);
    EXPECT_EQ(watched.out, plain.out);
    EXPECT_FALSE(CountsShown(watched.err).empty());
    EXPECT_EQ(TerminalLines(watched.err), TerminalLines(plain.err)) << watched.err;
}

// The host's own failure is told on stderr in the middle of the marks.
TEST(UpdateProgress, IsGoneBeforeTheHostsFailure) {
    SKIP_FOR_WINDOWS_PROGRAM(kNoConsole);
    if (const std::string why = WhyNoStrace(); !why.empty()) GTEST_SKIP() << why;
    TestBoard board;
    board.PutFile("logo.bmp", MakePicture(kPictureBlocks * kBlock - 300));
    // Far enough in that blocks are written before it: each block is an
    // erase and a write of the image at least.
    const std::vector<std::string> args{"-f", "-qq", "-o", "/dev/null", "-e", "signal=none", "-e", "trace=pwrite64",
                                        "-P", board.image().string(),
                                        "-e", "inject=pwrite64:error=EIO:when=" + std::to_string(kPictureBlocks),
                                        SplashUpdateProgram(), "\\usbdisk\\logo.bmp"};
    const ProgramResult watched = RunUnderStraceWithErrorsOnTerminal(args, {{"SPLASH_BOARD", board.boardEnv()}});

    EXPECT_EQ(watched.exitCode, 1) << watched.out;
    EXPECT_FALSE(CountsShown(watched.err).empty()) << watched.err;
    EXPECT_EQ(TerminalLines(watched.err),
              (std::vector<std::string>{"splash-update: cannot write " + board.image().string() + ": Input/output error",
                                        ""}))
        << watched.err;
}

// At a prompt, stdout is on the terminal too: the system's marks show
// there, and a line redrawn in place would write over them.
TEST(UpdateProgress, NotDrawnWhereStdoutSharesTheTerminal) {
    SKIP_FOR_WINDOWS_PROGRAM(kNoConsole);
    TwoBoards boards;
    const ProgramResult plain = Update(boards.plain, {"\\usbdisk\\logo.bmp"});
    const ProgramResult both = RunOnTerminal(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"},
                                             {{"SPLASH_BOARD", boards.watched.boardEnv()}});
    EXPECT_EQ(both.exitCode, 0);
    EXPECT_EQ(both.out, "");
    EXPECT_EQ(both.err, plain.out + plain.err);
}

TEST(UpdateProgress, APipeGetsNoneOfIt) {
    TwoBoards boards;
    const ProgramResult run = Update(boards.plain, {"\\usbdisk\\logo.bmp"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("update->" + std::string(kPictureBlocks, '#') + "\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace splash::testing
