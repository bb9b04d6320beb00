// What every host's entry point answers before anything else: --help and
// --version only alone, and the command line the system gets.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FreshDirectory.h"
#include "front/cli/ProgramHelp.h"

namespace splash::cli {
namespace {

TEST(ProgramHelp, AnswersOnlyALoneOption) {
    const std::string help = *HelpOrVersion({"--help"}, "WHERE", [] { return "/b/usbdisk"; });
    EXPECT_EQ(help.rfind("usage: splash-update [PATH]\n", 0), 0u);
    EXPECT_NE(help.find("\nWHERE, created on first use.\n"), std::string::npos) << help;
    EXPECT_EQ(HelpOrVersion({"-h"}, "WHERE", [] { return "/b/usbdisk"; }), help);
    EXPECT_EQ(HelpOrVersion({"--version"}, "WHERE"), "splash-update 1.0.0.1\n");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"--help", "x"}, {"x", "--version"}, {"--Help"}, {"-help"}, {"--version "}, {"\\usbdisk\\logo.bmp"}}) {
        EXPECT_FALSE(HelpOrVersion(args, "WHERE").has_value()) << ::testing::PrintToString(args);
    }
}

// The help says where a picture goes and how one is made: the USB disk's
// directory when it is known, else what the board names it.
TEST(ProgramHelp, SaysWhereTheUsbDiskIsAndHowToMakeAPicture) {
    const std::string known = *HelpOrVersion({"--help"}, "WHERE", [] { return "/home/u/my boards/b/usbdisk"; });
    EXPECT_NE(known.find("; on this computer:\n/home/u/my boards/b/usbdisk\n"), std::string::npos) << known;
    EXPECT_NE(known.find("\nsplash-board picture IN OUT.bmp [--size WxH]\n"), std::string::npos) << known;
    const std::string unknown = *HelpOrVersion({"--help"}, "WHERE", [] { return std::nullopt; });
    EXPECT_NE(unknown.find("the board's usbdisk directory (or the\none its board.json names); copy the picture "
                           "there.\n"),
              std::string::npos)
        << unknown;
    // The disk's directory has a line of its own.
    EXPECT_EQ(std::count(known.begin(), known.end(), '\n'), std::count(unknown.begin(), unknown.end(), '\n') + 1);
    // A name is shown as the hints show one: on its line alone.
    EXPECT_NE(HelpOrVersion({"--help"}, "WHERE", [] { return "/a\nb"; })->find("\n/a\\nb\n"), std::string::npos);
    // --version never asks where the disk is.
    EXPECT_EQ(HelpOrVersion({"--version"}, "WHERE", []() -> std::optional<std::string> { throw 1; }),
              "splash-update 1.0.0.1\n");
}

// Where the disk of the board a run would use is, found without making the
// board or taking its lock.
class UsbDiskInUseTest : public ::testing::Test {
protected:
    ~UsbDiskInUseTest() override {
        ::unsetenv("SPLASH_BOARD");
        ::unsetenv("XDG_DATA_HOME");
    }

    const splash::testing::FreshDirectory root_{"splash-help"};
};

TEST_F(UsbDiskInUseTest, IsTheDiskBoardJsonNamesOrTheDefaultBoardsAndNoneOfANonBoard) {
    const std::filesystem::path board = root_ / "my board";
    std::filesystem::create_directories(board);
    std::ofstream(board / "board.json") << "{\"format\": 1, \"usbdisk\": \"/elsewhere/disk\"}\n";
    ::setenv("SPLASH_BOARD", board.c_str(), 1);
    EXPECT_EQ(UsbDiskOfTheBoardInUse(), "/elsewhere/disk");

    std::ofstream(board / "board.json") << "{\"format\": 1}\n";
    EXPECT_EQ(UsbDiskOfTheBoardInUse(), (board / "usbdisk").string());

    std::ofstream(board / "board.json") << "{";
    EXPECT_EQ(UsbDiskOfTheBoardInUse(), std::nullopt);

    ::setenv("SPLASH_BOARD", (root_ / "none").c_str(), 1);
    EXPECT_EQ(UsbDiskOfTheBoardInUse(), std::nullopt);

    // The default board, not made yet, is not made by the look.
    ::unsetenv("SPLASH_BOARD");
    ::setenv("XDG_DATA_HOME", root_.path().c_str(), 1);
    EXPECT_EQ(UsbDiskOfTheBoardInUse(), (root_ / "splash-update" / "board" / "usbdisk").string());
    EXPECT_FALSE(std::filesystem::exists(root_ / "splash-update"));
    EXPECT_FALSE(std::filesystem::exists(board / ".lock"));
}

TEST(ProgramHelp, JoinsTheArgumentsBySingleSpaces) {
    EXPECT_EQ(JoinedArguments({}), "");
    EXPECT_EQ(JoinedArguments({""}), "");
    EXPECT_EQ(JoinedArguments({" "}), " ");
    EXPECT_EQ(JoinedArguments({"\\usbdisk\\a", "", "b.bmp"}), "\\usbdisk\\a  b.bmp");
    EXPECT_EQ(JoinedArguments({"\\usbdisk\\a b.bmp", "c"}), "\\usbdisk\\a b.bmp c");
}

}  // namespace
}  // namespace splash::cli
