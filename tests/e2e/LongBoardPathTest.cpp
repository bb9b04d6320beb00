// A board named by its Windows path in the long form (\\?\Z:\...), as a
// program or a script may hand it on: the Windows program finds the board, its
// image and its USB disk there as under the usual form, and names the
// directory in the usual form. Skipped when the tests drive this build's program.
#include <gtest/gtest.h>

#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/TestBoard.h"

namespace splash::testing {
namespace {

TEST(LongBoardPath, TheWindowsProgramUpdatesTheBoardItNames) {
    if (!UpdateIsWindowsProgram()) GTEST_SKIP() << "the long form is a path of Windows";
    TestBoard board;
    const std::vector<std::uint8_t> picture = MakePicture(3000);
    board.PutFile("logo.bmp", picture);

    const ProgramResult run = RunProgram(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"},
                                         {{"SPLASH_BOARD", "\\\\?\\" + board.boardEnv()}});

    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.out.ends_with("Update is done, reset the system please.\n")) << run.out;
    EXPECT_EQ(run.err, "");
    std::vector<std::uint8_t> first = board.BlockData(16);
    first.resize(picture.size());
    EXPECT_EQ(first, picture);

    const std::string none = ProgramPath(board.dir() / "none");
    const ProgramResult missing =
        RunProgram(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"}, {{"SPLASH_BOARD", "\\\\?\\" + none}});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "splash-update: SPLASH_BOARD names " + none +
                               ", which is not a board (it has no board.json); make one with `splash-board create " +
                               none + "`\n");
}

}  // namespace
}  // namespace splash::testing
