// splash-update on boards set up by a hostile hand: two boards sharing one
// flash image, links standing for the board's own files, a wrong
// SPLASH_BOARD_WAIT, names on the USB disk in another case.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "harness/BootLoaderReader.h"
#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/TestBoard.h"

namespace splash::testing {
namespace {

const std::string kMustBeRegular = "the board's own files must be regular files in the board directory";


// The lock covered the board directory, not the image: two boards whose
// nand.img is one file were written at once, both said done, and the splash
// was a mix of the two pictures.
TEST(HostileBoard, TwoBoardsSharingAnImageNeverMixTheirBlocks) {
    TestBoard board;
    TestBoard other;
    std::filesystem::remove(other.image());
    std::filesystem::create_symlink(board.image(), other.image());
    const std::vector<std::uint8_t> first = MakePicture(6 * kBlock + 11, 1);
    const std::vector<std::uint8_t> second = MakePicture(6 * kBlock + 11, 2);
    board.PutFile("logo.bmp", first);
    other.PutFile("logo.bmp", second);

    for (int round = 0; round < RaceRounds(); ++round) {
        const auto [ra, rb] = RunTogether([&] { return Update(board, {"\\usbdisk\\logo.bmp"}); },
                                          [&] { return Update(other, {"\\usbdisk\\logo.bmp"}); });
        ASSERT_EQ(ra.exitCode, 0) << ra.out << ra.err;
        ASSERT_EQ(rb.exitCode, 0) << rb.out << rb.err;

        const BootLoaderReading read = ReadSplashAsBootLoader(board.image(), board.geometry(), first.size());
        ASSERT_TRUE(read.picture == first || read.picture == second) << "round " << round;
        EXPECT_EQ(read.blocks, (std::vector<std::uint32_t>{16, 17, 18, 19, 20, 21, 22}));
    }
}

// A registry.reg linked to a private file had that file's text copied into
// a new, world-readable registry.reg; a .lock link made a file wherever it pointed.
TEST(HostileBoard, LinksStandingForTheBoardsOwnFilesAreRefused) {
    SKIP_FOR_WINDOWS_PROGRAM("Wine shows a Unix symbolic link as the file it points to");
    TestBoard board;
    board.PutFile("logo.bmp", MakePicture(3000));
    const std::filesystem::path outside = board.dir() / ".." / (board.dir().filename().string() + "-outside");
    std::filesystem::create_directory(outside);
    const std::filesystem::path secret = outside / "secret.reg";
    { std::ofstream(secret) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Secret]\n\"Password\"=\"hunter2\"\n"; }
    ::chmod(secret.c_str(), 0600);
    const std::uint64_t before = board.ImageDigest();

    for (const auto& [name, target] : {std::pair<const char*, std::filesystem::path>{"registry.reg", secret},
                                       {".lock", outside / "made-by-the-lock"},
                                       {"board.json", outside / "board.json"}}) {
        const std::filesystem::path own = board.dir() / name;
        const std::filesystem::path kept = outside / "kept";
        if (std::filesystem::exists(own)) std::filesystem::rename(own, kept);
        std::filesystem::create_symlink(target, own);

        const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"});
        EXPECT_EQ(run.exitCode, 2) << name;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "splash-update: " + own.string() + " is a symbolic link: " + kMustBeRegular + "\n");

        std::filesystem::remove(own);
        if (std::filesystem::exists(kept)) std::filesystem::rename(kept, own);
    }
    EXPECT_FALSE(std::filesystem::exists(outside / "made-by-the-lock"));
    EXPECT_FALSE(std::filesystem::exists(board.dir() / "registry.reg"));
    EXPECT_EQ(ReadText(secret), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Secret]\n\"Password\"=\"hunter2\"\n");
    EXPECT_EQ(board.ImageDigest(), before);
    std::filesystem::remove_all(outside);

    // The image itself may be a link: a large image kept on another disk.
    const std::filesystem::path moved = board.dir() / ".." / (board.dir().filename().string() + "-nand.img");
    std::filesystem::rename(board.image(), moved);
    std::filesystem::create_symlink(moved, board.image());
    const ProgramResult linked = Update(board, {"\\usbdisk\\logo.bmp"});
    EXPECT_EQ(linked.exitCode, 0) << linked.err;
    std::filesystem::remove(board.image());
    std::filesystem::rename(moved, board.image());
}

// SPLASH_BOARD_WAIT was looked at only when the board turned out busy.
TEST(HostileBoard, AWrongWaitIsRefusedOnAnIdleBoard) {
    TestBoard board;
    board.PutFile("logo.bmp", MakePicture(3000));
    const std::uint64_t before = board.ImageDigest();
    for (const char* wait : {"-1", "abc", "1.5", "86401", " 3"}) {
        const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"}, {{"SPLASH_BOARD_WAIT", wait}});
        EXPECT_EQ(run.exitCode, 2) << wait;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("splash-update: SPLASH_BOARD_WAIT must be a whole number of seconds from 0 "
                                       "to 86400, not \"") +
                               wait + "\"\n");
    }
    // Checked before the board is opened: not even the shell setting was written.
    EXPECT_FALSE(std::filesystem::exists(board.dir() / "registry.reg"));
    EXPECT_EQ(board.ImageDigest(), before);

    // Nor is the default board made.
    const std::filesystem::path home = board.dir() / "home";
    const ProgramResult fresh = RunProgram(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"},
                                           {{"SPLASH_BOARD", ""}, {"XDG_DATA_HOME", ""}, {"HOME", home.string()},
                                            {"SPLASH_BOARD_WAIT", "abc"}});
    EXPECT_EQ(fresh.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(home));
}

// An 8 GiB sparse board.json was read whole: std::bad_alloc after seconds.
TEST(HostileBoard, AHugeFileOfTheBoardsOwnIsRefusedNamingTheLimit) {
    struct OwnFile {
        const char* name;
        const char* limit;
        bool readBySplashBoard;  // splash-board reads no registry
    };
    for (const OwnFile own : {OwnFile{"board.json", "1 MiB", true}, OwnFile{"registry.reg", "16 MiB", false}}) {
        SCOPED_TRACE(own.name);
        TestBoard board;
        board.PutFile("logo.bmp", MakePicture(3000));
        const std::uint64_t before = board.ImageDigest();
        const std::filesystem::path file = board.dir() / own.name;
        constexpr std::uint64_t kHuge = std::uint64_t{8} << 30;
        { std::ofstream(file, std::ios::app); }
        std::filesystem::resize_file(file, kHuge);
        const std::string refusal = ProgramPath(file) + " is larger than " + own.limit + " (" +
                                    std::to_string(kHuge) + " bytes): no board's own file is that large\n";

        const ProgramResult update = Update(board, {"\\usbdisk\\logo.bmp"});
        EXPECT_EQ(update.exitCode, 2);
        EXPECT_EQ(update.out, "");
        EXPECT_EQ(update.err, "splash-update: " + refusal);
        EXPECT_EQ(board.ImageDigest(), before);
        if (!own.readBySplashBoard) continue;
        const ProgramResult info = RunProgram(SplashBoardProgram(), {"--board", board.dir().string(), "info"});
        EXPECT_EQ(info.exitCode, 2);
        EXPECT_EQ(info.out, "");
        EXPECT_EQ(info.err, "splash-board: " + file.string() + " is larger than " + own.limit + " (" +
                                std::to_string(kHuge) + " bytes): no board's own file is that large\n");
    }
}

// The notice while waiting had no program name, unlike every other line.
TEST(HostileBoard, TheWaitingNoticeBeginsWithTheProgramsName) {
    SKIP_FOR_WINDOWS_PROGRAM("Wine's LockFileEx does not see a flock(2) taken by a Linux program: a board is "
                             "used from one side at a time");
    TestBoard board;
    board.PutFile("logo.bmp", MakePicture(3000));
    const int lock = ::open((board.dir() / ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"}, {{"SPLASH_BOARD_WAIT", "1"}});
    ::close(lock);

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "splash-update: board " + board.dir().string() +
                           " is in use by another program; waiting up to 1 s for it\n"
                           "splash-update: board " + board.dir().string() + " is busy: another program is using it\n");
}

TEST(HostileBoard, EveryLineOnStderrBeginsWithTheProgramsName) {
    SKIP_FOR_WINDOWS_PROGRAM("Windows has no display to be missing (DISPLAY is X11's): the Windows program "
                             "opens its linked-in dialog, whose start without a desktop is the dialog's own test's");
    TestBoard board;
    const ProgramResult run =
        Update(board, {}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
    EXPECT_EQ(run.exitCode, 2);
    ASSERT_FALSE(run.err.empty());
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("splash-update: ", 0), 0u) << line;
}

// Only A-Z were matched without regard to case: '\usbdisk\ÉTÉ2.bmp' did not
// open été2.bmp, though the device's file system matches every letter so.
TEST(HostileBoard, ANameInAnotherCaseOfAnyLetterOpensTheFile) {
    TestBoard board;
    const std::vector<std::uint8_t> picture = MakePicture(3000);
    board.PutFile("\xC3\xA9t\xC3\xA9" "2.bmp", picture);  // été2.bmp

    const ProgramResult run = Update(board, {"\\usbdisk\\\xC3\x89T\xC3\x89" "2.bmp"});  // ÉTÉ2.bmp

    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("= 3000 bytes\nupdate->#\nUpdate is done, reset the system please.\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(ReadSplashAsBootLoader(board.image(), board.geometry(), picture.size()).picture, picture);
}

}  // namespace
}  // namespace splash::testing
