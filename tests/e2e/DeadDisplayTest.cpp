// The dialog asked for where no display can be used: named or not, a dead
// X server, a dead Wayland socket or a platform plugin that does not load,
// the program ends with exit 2, the reason and how to run headless instead,
// and leaves the board as it was. A named display used to abort inside the
// toolkit (exit 134, "Reinstalling the application may fix this problem").
// The Windows program, whose window under Wine is made on the X server that
// DISPLAY names, ends so too, with the reason its window gave.
#include <gtest/gtest.h>

#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/TestBoard.h"

namespace splash::testing {
namespace {

// How to run headless, the example quoted for the shell of the program's host (cmd for the Windows program).
std::string RunHeadless() {
    const std::string example = UpdateIsWindowsProgram() ? "\"\\usbdisk\\logo.bmp\"" : "'\\usbdisk\\logo.bmp'";
    return "splash-update: give the picture's path to run headless: splash-update " + example + "\n";
}
const std::string kCannotBeUsed = "splash-update: the display cannot be used: ";
// The Windows program's first line, followed by the error's number.
const std::string kNoWindow = "splash-update: the dialog window could not be created (Windows error ";

// A macro, not a function: GTEST_SKIP returns from the function it stands in.
#define SKIP_WITHOUT_DIALOG()                                                      \
    if (!UpdateIsWindowsProgram() && !SPLASH_TEST_HAS_DIALOG) GTEST_SKIP() << "this build has no dialog"

struct DisplayCase {
    const char* name;
    std::map<std::string, std::string> env;  // beside DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed
    std::string firstLine;                   // exactly, or how it begins when `reasonNames` is set
    const char* reasonNames;                 // what the toolkit's reason must name, or null
    const char* notUnderWine;                // why the Windows program cannot meet the case, or null
};

void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class DeadDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DeadDisplay, EndsWithExitTwoTheReasonAndHowToRunHeadless) {
    if (GetParam().notUnderWine != nullptr) SKIP_FOR_WINDOWS_PROGRAM(GetParam().notUnderWine);
    SKIP_WITHOUT_DIALOG();
    TestBoard board;
    const std::uint64_t before = board.ImageDigest();
    std::map<std::string, std::string> env{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    for (const auto& [name, value] : GetParam().env) env[name] = value;

    const ProgramResult run = Update(board, {}, env);

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    const std::size_t firstEnd = run.err.find('\n') + 1;
    const std::string first = run.err.substr(0, firstEnd);
    if (UpdateIsWindowsProgram()) {
        EXPECT_EQ(first.substr(0, kNoWindow.size()), kNoWindow) << run.err;
    } else if (GetParam().reasonNames == nullptr) {
        EXPECT_EQ(first, GetParam().firstLine);
    } else {
        EXPECT_EQ(first.substr(0, GetParam().firstLine.size()), GetParam().firstLine) << run.err;
        EXPECT_NE(first.find(GetParam().reasonNames), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.err.substr(firstEnd), RunHeadless()) << run.err;
    EXPECT_FALSE(std::filesystem::exists(board.dir() / "registry.reg"));
    EXPECT_EQ(board.ImageDigest(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, DeadDisplay,
    ::testing::Values(
        DisplayCase{"NoneNamed", {}, "splash-update: the dialog needs a display (DISPLAY or WAYLAND_DISPLAY);\n", nullptr,
                    nullptr},
        DisplayCase{"X11WithNoServer", {{"DISPLAY", ":999999"}}, kCannotBeUsed, ":999999", nullptr},
        DisplayCase{"WaylandWithNoCompositor", {{"WAYLAND_DISPLAY", "/nonexistent/wayland-0"}}, kCannotBeUsed,
                    "wayland",
                    "this Wine's display driver is X11's alone: a Wayland socket means nothing to it, and the run "
                    "is NoneNamed's"},
        DisplayCase{"PlatformThatDoesNotLoad", {{"QT_QPA_PLATFORM", "nonesuch"}}, kCannotBeUsed, "nonesuch",
                    "QT_QPA_PLATFORM is Qt's; the Windows dialog is made of Windows' own controls"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

// An error before the dialog would show in a message box; without a display it
// ends the same way, after the error itself.
TEST(DeadDisplayTest, AStartupErrorIsSaidBeforeTheDisplaysReason) {
    SKIP_WITHOUT_DIALOG();
    const ProgramResult run =
        RunProgram(SplashUpdateProgram(), {},
                   {{"SPLASH_BOARD", "/nonexistent/board"}, {"DISPLAY", ":999999"}, {"WAYLAND_DISPLAY", ""},
                    {"QT_QPA_PLATFORM", ""}});

    EXPECT_EQ(run.exitCode, 2);
    const std::string boardLine = "splash-update: SPLASH_BOARD names /nonexistent/board, which is not a board";
    EXPECT_EQ(run.err.substr(0, boardLine.size()), boardLine) << run.err;
    SKIP_FOR_WINDOWS_PROGRAM("the Windows dialog's error box says nothing when it cannot be shown (MessageBoxW "
                             "fails without a word): only the error itself is on stderr");
    const std::size_t second = run.err.find('\n') + 1;
    EXPECT_EQ(run.err.substr(second, kCannotBeUsed.size()), kCannotBeUsed) << run.err;
    EXPECT_EQ(run.err.substr(run.err.find('\n', second) + 1), RunHeadless()) << run.err;
}

}  // namespace
}  // namespace splash::testing
