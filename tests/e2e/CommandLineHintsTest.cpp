// The one line that splash-update adds on stderr where the system's messages
// leave a person guessing. stdout stays the system's messages, byte for byte,
// and the run ends as it would without the hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "harness/ChildProcess.h"
#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/TestBoard.h"
#include "harness/UnderStrace.h"

namespace splash::testing {
namespace {

namespace fs = std::filesystem;

const std::string kNoPrefix = "The input parameter is required to begin with <\\usbdisk\\******>\n";
const std::string kTooShort = "The input parameter should be like <\\usbdisk\\xxx.bmp>\n";
const std::string kNoExtension = "The input parameter is required to end with <******.bmp>\n";
const std::string kWriteStarts =
    "FMD_GetInfo: Get NandFlash Info successfully\r\n"
    "Nand_Init: NbBytePerSector = 2048\n"
    "Nand_Init: NbSectorPerBlock = 64\n"
    "Nand_Init: NbBytePerBlock = 0x20000\n"
    "Nand_Init: NbBlock = 1024\n"
    "Nand_Init: 1024 reserved blocks with 0 bad blocks.\r\n"
    "start to update splash...\n";
const std::string kOptions =
    ", so it was taken for the picture's path; the options are --help (or -h) and --version, "
    "each alone\n";

std::string OpenFailed(const std::string& lowerCasedPath) {
    return kWriteStarts + "Nand_UpdateSplash: Open device file " + lowerCasedPath +
           " failed!\nsplash upadte failed!\n";
}

struct Hint {
    std::string name;
    std::vector<std::string> args;
    std::string out;  // the system's messages, exactly
    // The line on stderr; "@DISK@" stands for the board's USB disk directory,
    // "@BOARD@" for the board directory, as given on the command line;
    // "@SHOWN_DISK@" for the disk's directory as the program names it.
    std::string err;
};

void PrintTo(const Hint& hint, std::ostream* out) { *out << hint.name; }

std::string Filled(std::string text, const TestBoard& board) {
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"@SHOWN_DISK@", ProgramPath(board.usbdisk())},
          std::pair<std::string, std::string>{"@DISK@", board.usbdisk().string()},
          std::pair<std::string, std::string>{"@BOARD@", board.dir().string()}}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
    }
    return text;
}

// A hint written with a POSIX shell's quotes ('\usbdisk\logo.bmp', each word
// after a space or a line's start and before a space, a comma or the line's
// end), as the program under test quotes it: the Windows program in double
// quotes, for cmd.
std::string AsTheProgramQuotes(std::string hint) {
    if (!UpdateIsWindowsProgram()) return hint;
    for (std::size_t open = 0; (open = hint.find('\'', open)) != std::string::npos;) {
        const std::size_t close = hint.find('\'', open + 1);
        if (close == std::string::npos) break;
        const bool word = (open == 0 || hint[open - 1] == ' ' || hint[open - 1] == '\n') &&
                          (close + 1 == hint.size() || std::strchr(" ,\n", hint[close + 1]) != nullptr);
        if (!word) {
            ++open;
            continue;
        }
        hint[open] = hint[close] = '"';
        open = close + 1;
    }
    return hint;
}

std::vector<std::string> Filled(std::vector<std::string> args, const TestBoard& board) {
    for (std::string& arg : args) arg = Filled(arg, board);
    return args;
}

class HintTest : public ::testing::TestWithParam<Hint> {};

// A disk with a few pictures, a folder, a link out of it and a file beside
// the disk; the run is refused or fails, the flash stays as it was.
TEST_P(HintTest, FollowsTheSystemsMessagesOnStderr) {
    TestBoard board;
    board.PutFile("logo.bmp", MakePicture(3000));
    board.PutFile("logo2.bmp", MakePicture(3000));
    board.PutFile("zebra.bmp", MakePicture(3000));
    fs::create_directories(board.usbdisk() / "Pics");
    board.PutFile("Pics/Sunset.bmp", MakePicture(3000));
    fs::create_directories(board.usbdisk() / "old.bmp");
    std::ofstream(board.dir() / "outside.bmp") << "BM outside";
    if (GetParam().name == "ALink") {
        SKIP_FOR_WINDOWS_PROGRAM("Wine shows a Unix symbolic link as the file it points to, so the hint, "
                                 "which looks at the disk as the program sees it, cannot call it a link");
    }
    // Under Wine a link looks like the file it points to, and the closest names would list it.
    if (!UpdateIsWindowsProgram()) fs::create_symlink(board.dir() / "outside.bmp", board.usbdisk() / "link.bmp");
    const std::uint64_t before = board.ImageDigest();

    const ProgramResult run = RunProgram(SplashUpdateProgram(), Filled(GetParam().args, board),
                                         {{"SPLASH_BOARD", board.boardEnv()}});

    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, AsTheProgramQuotes(Filled(GetParam().err, board)));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(board.ImageDigest(), before);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, HintTest,
    ::testing::Values(
        // splash-update \usbdisk\logo.bmp, unquoted.
        Hint{"ShellTookTheBackslashes", {"usbdisklogo.bmp"}, kNoPrefix,
             "splash-update: the path arrived as <usbdisklogo.bmp>: the shell took its backslashes "
             "away; quote it: splash-update '\\usbdisk\\logo.bmp'\n"},
        Hint{"ShellTookTheBackslashesOfAFolder", {"usbdiskpicssunset.bmp"}, kNoPrefix,
             "splash-update: the path arrived as <usbdiskpicssunset.bmp>: the shell took its "
             "backslashes away; quote it: splash-update '\\usbdisk\\Pics\\Sunset.bmp'\n"},
        Hint{"ShellTookTheBackslashesOfAShortPath", {"usbdiskx.bmp"}, kTooShort,
             "splash-update: the path arrived as <usbdiskx.bmp>: the shell took its backslashes "
             "away; quote it: splash-update '\\usbdisk\\x.bmp'\n"},
        Hint{"QuotesAndAll", {"\"\\usbdisk\\logo.bmp\""}, kNoPrefix,
             "splash-update: the path arrived as <\"\\usbdisk\\logo.bmp\">, quotes and all: quote it "
             "once: splash-update '\\usbdisk\\logo.bmp'\n"},
        Hint{"ForwardSlashes", {"/usbdisk/logo.bmp"}, kNoPrefix,
             "splash-update: the path arrived as </usbdisk/logo.bmp>; the board's paths use "
             "backslashes: splash-update '\\usbdisk\\logo.bmp'\n"},
        Hint{"HostPathOfAFileOnTheDisk", {"@DISK@/Pics/Sunset.bmp"}, kNoPrefix,
             "splash-update: the path arrived as <@DISK@/Pics/Sunset.bmp>, a path on this computer; "
             "the board names that file \\USBDisk\\Pics\\Sunset.bmp: splash-update "
             "'\\USBDisk\\Pics\\Sunset.bmp'\n"},
        Hint{"HostPathOffTheDisk", {"@BOARD@/outside.bmp"}, kNoPrefix,
             "splash-update: the path arrived as <@BOARD@/outside.bmp>, a path on this computer; the "
             "picture must be on the board's USB disk, @SHOWN_DISK@: copy it there and run splash-update "
             "'\\usbdisk\\outside.bmp'\n"},
        Hint{"AnotherFolderFirst", {"\\flash\\usbdisk\\logo.bmp"}, kNoPrefix,
             "splash-update: the path arrived as <\\flash\\usbdisk\\logo.bmp>; it must begin with "
             "\\usbdisk\\, the board's USB disk (@SHOWN_DISK@), e.g. splash-update '\\usbdisk\\logo.bmp'\n"},
        // A word beginning with '-' that is no option.
        Hint{"MistypedOption", {"--helpp"}, kTooShort, "splash-update: '--helpp' is no option" + kOptions},
        Hint{"OptionWithAValue", {"--path=\\usbdisk\\logo.bmp"}, kNoPrefix,
             "splash-update: '--path=\\usbdisk\\logo.bmp' is no option" + kOptions},
        Hint{"ShortUnknownOption", {"-V"}, kTooShort, "splash-update: '-V' is no option" + kOptions},
        Hint{"QuestionMark", {"-?"}, kTooShort, "splash-update: '-?' is no option" + kOptions},
        Hint{"OptionNotAlone", {"-h", "\\usbdisk\\logo.bmp"}, kNoPrefix,
             "splash-update: '-h' is an option only when given alone" + kOptions},
        Hint{"OptionAfterThePath", {"\\usbdisk\\logo.bmp", "--verbose"}, kNoExtension,
             "splash-update: '--verbose' is no option" + kOptions},
        // More than the picture's path after its ".bmp".
        Hint{"AWordAfterThePicture", {"\\usbdisk\\logo.bmp", "extra"}, kNoExtension,
             "splash-update: the path arrived as <\\usbdisk\\logo.bmp extra>: it must end with .bmp, but "
             "\" extra\" follows it: the arguments are joined into one path by spaces; the picture alone: "
             "splash-update '\\usbdisk\\logo.bmp'\n"},
        Hint{"ASpaceAfterThePicture", {"\\usbdisk\\logo.bmp "}, kNoExtension,
             "splash-update: the path arrived as <\\usbdisk\\logo.bmp >: it must end with .bmp, but a space "
             "follows it; the picture alone: splash-update '\\usbdisk\\logo.bmp'\n"},
        Hint{"SpacesAfterThePictureInAnyCase", {"\\usbdisk\\LOGO.BMP", "", ""}, kNoExtension,
             "splash-update: the path arrived as <\\usbdisk\\LOGO.BMP  >: it must end with .bmp, but spaces "
             "follow it; the picture alone: splash-update '\\usbdisk\\LOGO.BMP'\n"},
        Hint{"ASecondExtension", {"\\usbdisk\\logo.bmp.bak"}, kNoExtension,
             "splash-update: the path arrived as <\\usbdisk\\logo.bmp.bak>: it must end with .bmp, but "
             "\".bak\" follows it; the picture alone: splash-update '\\usbdisk\\logo.bmp'\n"},
        Hint{"NoBmpAtAll", {"\\usbdisk\\logo.png"}, kNoExtension, ""},
        // A picture that does not open: why, and the closest names on the disk.
        Hint{"NoSuchFile", {"\\usbdisk\\lgo.bmp"}, OpenFailed("\\usbdisk\\lgo.bmp"),
             "splash-update: \\usbdisk\\lgo.bmp did not open: no such file on the USB disk (@SHOWN_DISK@); "
             "the closest names there: \\usbdisk\\logo.bmp, \\usbdisk\\logo2.bmp, \\usbdisk\\zebra.bmp\n"},
        Hint{"NoSuchFolder", {"\\usbdisk\\Pix\\Sunset.bmp"}, OpenFailed("\\usbdisk\\pix\\sunset.bmp"),
             "splash-update: \\usbdisk\\Pix\\Sunset.bmp did not open: there is no folder \"Pix\" in "
             "@SHOWN_DISK@; the closest names there: \\usbdisk\\Pics\\Sunset.bmp, \\usbdisk\\logo.bmp, "
             "\\usbdisk\\logo2.bmp\n"},
        Hint{"AFolder", {"\\usbdisk\\OLD.bmp"}, OpenFailed("\\usbdisk\\old.bmp"),
             "splash-update: \\usbdisk\\OLD.bmp did not open: \"old.bmp\" is a folder, not a file; the "
             "closest names there: \\usbdisk\\logo.bmp, \\usbdisk\\logo2.bmp, \\usbdisk\\zebra.bmp\n"},
        Hint{"ALink", {"\\usbdisk\\link.bmp"}, OpenFailed("\\usbdisk\\link.bmp"),
             "splash-update: \\usbdisk\\link.bmp did not open: \"link.bmp\" is a link, which the USB "
             "disk does not follow; the closest names there: \\usbdisk\\logo.bmp, \\usbdisk\\logo2.bmp, "
             "\\usbdisk\\zebra.bmp\n"},
        Hint{"DotDot", {"\\usbdisk\\..\\outside.bmp"}, OpenFailed("\\usbdisk\\..\\outside.bmp"),
             "splash-update: \\usbdisk\\..\\outside.bmp did not open: a \".\" or \"..\" in the path does "
             "not open on the board; the closest names there: \\usbdisk\\Pics\\Sunset.bmp, "
             "\\usbdisk\\logo.bmp, \\usbdisk\\logo2.bmp\n"},
        Hint{"AFileTakenForAFolder", {"\\usbdisk\\logo.bmp\\a.bmp"},
             OpenFailed("\\usbdisk\\logo.bmp\\a.bmp"),
             "splash-update: \\usbdisk\\logo.bmp\\a.bmp did not open: \"logo.bmp\" is not a folder; the "
             "closest names there: \\usbdisk\\logo.bmp, \\usbdisk\\logo2.bmp, \\usbdisk\\zebra.bmp\n"}),
    [](const auto& info) { return info.param.name; });

TEST(CommandLineHints, AMissingPictureOnAnEmptyDiskSaysSo) {
    TestBoard board;
    const ProgramResult run =
        RunProgram(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"}, {{"SPLASH_BOARD", board.boardEnv()}});
    EXPECT_EQ(run.out, OpenFailed("\\usbdisk\\logo.bmp"));
    EXPECT_EQ(run.err, "splash-update: \\usbdisk\\logo.bmp did not open: no such file on the USB disk (" +
                           ProgramPath(board.usbdisk()) + "); the USB disk holds no files\n");
    EXPECT_EQ(run.exitCode, 1);
}

// A name with a line end or a terminal's escape in it, on the disk or in the
// path given, is shown escaped: each line on stderr begins with the program's
// name, and no name colours the terminal. stdout keeps the system's bytes.
TEST(CommandLineHints, ControlCharactersInNamesAreShownEscaped) {
    SKIP_FOR_WINDOWS_PROGRAM("a Windows file name holds no control characters");
    TestBoard board;
    board.PutFile("lo\ngo.bmp", MakePicture(3000));
    board.PutFile("\x1b[31mred.bmp", MakePicture(3000));
    const ProgramResult run = RunProgram(SplashUpdateProgram(), {"\\usbdisk\\a\x1b[31mb.bmp"},
                                         {{"SPLASH_BOARD", board.boardEnv()}});
    EXPECT_EQ(run.out, OpenFailed("\\usbdisk\\a\x1b[31mb.bmp"));
    EXPECT_EQ(run.err, "splash-update: \\usbdisk\\a\\x1b[31mb.bmp did not open: no such file on the USB disk (" +
                           board.usbdisk().string() + "); the closest names there: \\usbdisk\\\\x1b[31mred.bmp, "
                           "\\usbdisk\\lo\\ngo.bmp\n");
    EXPECT_EQ(run.exitCode, 1);

    const ProgramResult shell = RunProgram(SplashUpdateProgram(), {"usbdisk\nx.bmp"},
                                           {{"SPLASH_BOARD", board.boardEnv()}});
    EXPECT_EQ(shell.out, kTooShort);
    EXPECT_EQ(shell.err, "splash-update: the path arrived as <usbdisk\\nx.bmp>: the shell took its backslashes "
                         "away; quote it: splash-update '\\usbdisk\\\\nx.bmp'\n");

    const ProgramResult noBoard =
        RunProgram(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"}, {{"SPLASH_BOARD", "/nonexistent/a\x1b]0;b"}});
    EXPECT_EQ(noBoard.exitCode, 2);
    EXPECT_EQ(noBoard.err, "splash-update: SPLASH_BOARD names /nonexistent/a\\x1b]0;b, which is not a board (it has "
                           "no board.json); make one with `splash-board create " +
                               AsTheProgramQuotes("'/nonexistent/a\\x1b]0;b'") + "`\n");
}

// A path that is fine says nothing more, a word with a dash inside it included.
TEST(CommandLineHints, ARunThatWritesAnEightBitBmpAddsNothing) {
    TestBoard board;
    board.PutFile("a -b.bmp", MakePicture(3000));
    const ProgramResult run = RunProgram(SplashUpdateProgram(), {"\\usbdisk\\a", "-b.bmp"},
                                         {{"SPLASH_BOARD", board.boardEnv()}});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.err, "");
}

// A picture spoiled in one way, and what the program says of it.
struct SpoiledPicture {
    std::string name;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    std::string said;
};

void PrintTo(const SpoiledPicture& picture, std::ostream* out) { *out << picture.name; }

class HeaderWarningTest : public ::testing::TestWithParam<SpoiledPicture> {};

// The system writes any file as it is; the warning comes after its messages,
// and the picture is on flash all the same.
TEST_P(HeaderWarningTest, WarnsAndTheUpdateGoesOn) {
    TestBoard board;
    std::vector<std::uint8_t> picture = MakePicture(3000);
    GetParam().spoil(picture);
    board.PutFile("odd.bmp", picture);

    const ProgramResult run =
        RunProgram(SplashUpdateProgram(), {"\\usbdisk\\Odd.bmp"}, {{"SPLASH_BOARD", board.boardEnv()}});

    EXPECT_EQ(run.out, kWriteStarts + "Nand_UpdateSplash: size of \\usbdisk\\odd.bmp = " +
                           std::to_string(picture.size()) +
                           " bytes\nupdate->#\nUpdate is done, reset the system please.\n");
    EXPECT_EQ(run.err, "splash-update: warning: \\usbdisk\\Odd.bmp is not an 8-bit BMP: " + GetParam().said +
                           "; the boot loader may not show it; make one with: splash-board picture IN OUT.bmp (or "
                           "netpbm: anytopnm IN | pnmquant 256 | ppmtobmp -bpp 8 > OUT.bmp)\n");
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::uint8_t> first = board.BlockData(16);
    first.resize(picture.size());
    EXPECT_EQ(first, picture);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, HeaderWarningTest,
    ::testing::Values(
        SpoiledPicture{"TwentyFourBits", [](std::vector<std::uint8_t>& p) { p[28] = 24; },
                         "its header gives 24 bits a pixel, not 8"},
        SpoiledPicture{"OneBit", [](std::vector<std::uint8_t>& p) { p[28] = 1; },
                         "its header gives 1 bit a pixel, not 8"}),
    [](const auto& info) { return info.param.name; });

// An 8-bit BMP with more after it than its header gives is one all the same:
// the file is written whole, and the warning says what of it the boot loader
// leaves out.
TEST(CommandLineHints, BytesAfterThePictureAreSaidToBeStoredButNotShown) {
    TestBoard board;
    std::vector<std::uint8_t> picture = MakePicture(3000);
    picture.resize(picture.size() + 5, 0);
    board.PutFile("odd.bmp", picture);

    const ProgramResult run =
        RunProgram(SplashUpdateProgram(), {"\\usbdisk\\Odd.bmp"}, {{"SPLASH_BOARD", board.boardEnv()}});

    EXPECT_EQ(run.out, kWriteStarts +
                           "Nand_UpdateSplash: size of \\usbdisk\\odd.bmp = 3005 bytes\nupdate->#\n"
                           "Update is done, reset the system please.\n");
    EXPECT_EQ(run.err, "splash-update: warning: \\usbdisk\\Odd.bmp: 5 bytes after the picture are stored but not "
                       "shown\n");
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::uint8_t> first = board.BlockData(16);
    first.resize(picture.size());
    EXPECT_EQ(first, picture);
}

class UnshowablePictureTest : public ::testing::TestWithParam<SpoiledPicture> {};

// A picture the boot loader could not show is refused before the flash is
// touched: the old picture stays, the run fails, and no warning follows (it
// was not written).
TEST_P(UnshowablePictureTest, IsRefusedAndTheOldPictureStays) {
    TestBoard board;
    board.PutFile("old.bmp", MakePicture(3000, 7));
    ASSERT_EQ(RunProgram(SplashUpdateProgram(), {"\\usbdisk\\old.bmp"}, {{"SPLASH_BOARD", board.boardEnv()}})
                  .exitCode,
              0);
    const std::uint64_t before = board.ImageDigest();
    std::vector<std::uint8_t> picture = MakePicture(3000);
    GetParam().spoil(picture);
    board.PutFile("odd.bmp", picture);

    const ProgramResult run =
        RunProgram(SplashUpdateProgram(), {"\\usbdisk\\Odd.bmp"}, {{"SPLASH_BOARD", board.boardEnv()}});

    EXPECT_EQ(run.out, kWriteStarts + "Nand_UpdateSplash: size of \\usbdisk\\odd.bmp = " +
                           std::to_string(picture.size()) + " bytes\nNand_UpdateSplash: " + GetParam().said +
                           ", the boot loader would not show it!\nsplash upadte failed!\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(board.ImageDigest(), before);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, UnshowablePictureTest,
    ::testing::Values(
        SpoiledPicture{"APngRenamed",
                          [](std::vector<std::uint8_t>& p) {
                              const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
                              std::copy(std::begin(png), std::end(png), p.begin());
                          },
                          "\\usbdisk\\odd.bmp does not begin with BM"},
        SpoiledPicture{"CutShort", [](std::vector<std::uint8_t>& p) { p.resize(2000); },
                          "the BMP header of \\usbdisk\\odd.bmp gives a length of 3000 bytes, but the file holds "
                          "2000 bytes"},
        SpoiledPicture{"TooShortForAHeader", [](std::vector<std::uint8_t>& p) { p.resize(20); },
                          "the BMP header of \\usbdisk\\odd.bmp gives a length of 3000 bytes, but the file holds "
                          "20 bytes"},
        SpoiledPicture{"LengthBelowTheHeaders", [](std::vector<std::uint8_t>& p) {
                              const std::uint8_t length[] = {53, 0, 0, 0};
                              std::copy(std::begin(length), std::end(length), p.begin() + 2);
                          },
                          "the BMP header of \\usbdisk\\odd.bmp gives a length of 53 bytes, less than a BMP "
                          "header"}),
    [](const auto& info) { return info.param.name; });

// A picture the writer never reached gets no warning about its header.
TEST(CommandLineHints, NoWarningWhenTheFlashIsNotReached) {
    TestBoard board({}, "  \"kernel_route\": false,\n"
                        "  \"stores\": [{\"name\": \"USBDISK\", \"device\": \"DSK2:\"}],");
    std::vector<std::uint8_t> picture = MakePicture(3000);
    picture[28] = 24;
    board.PutFile("odd.bmp", picture);
    const ProgramResult run =
        RunProgram(SplashUpdateProgram(), {"\\usbdisk\\odd.bmp"}, {{"SPLASH_BOARD", board.boardEnv()}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.rfind("OpenNandDriver: can not find NANDFS\n", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
}

// "/?" alone asks a Windows program for its help: the Windows program says
// what -? gets, that it is no option. On Linux it may be a file's path, which
// the system's own message covers.
TEST(CommandLineHints, ALoneSlashQuestionMarkIsTakenForAnOptionOnWindows) {
    TestBoard board;
    const ProgramResult run = Update(board, {"/?"});
    EXPECT_EQ(run.out, kTooShort);
    EXPECT_EQ(run.err, UpdateIsWindowsProgram() ? "splash-update: \"/?\" is no option" + kOptions : "");
    EXPECT_EQ(run.exitCode, 1);
}

TEST(CommandLineHints, TheHelpQuotesItsExampleForTheHostsShell) {
    const ProgramResult run = RunProgram(SplashUpdateProgram(), {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find(AsTheProgramQuotes(
                  "Writes the 8-bit BMP at PATH, a path on the board's USB disk such as\n"
                  "'\\usbdisk\\logo.bmp', as the boot splash picture of the board.\n")),
              std::string::npos)
        << run.out;
}

// A strace fault injection makes the host refuse an open of the USB disk:
// the hint names the host's reason, not a guess that the file changed. Once
// (the update's own open of the disk) the file opens when the hint looks;
// always, the hint's own look fails too, and no near names are offered.
TEST(CommandLineHints, APictureTheHostWouldNotOpenIsNamedWithTheHostsReason) {
    SKIP_FOR_WINDOWS_PROGRAM("the fault is injected with strace into this build's program only");
    if (const std::string why = WhyNoStrace(); !why.empty()) GTEST_SKIP() << why;
    TestBoard board;
    board.PutFile("logo.bmp", MakePicture(3000));
    const std::uint64_t before = board.ImageDigest();
    const std::string disk = board.usbdisk().string();
    const std::string tooMany = std::strerror(EMFILE);
    for (const auto& [when, reason] :
         {std::pair<std::string, std::string>{"1", disk + " could not be read: " + tooMany +
                                                        "; the closest names there: \\usbdisk\\logo.bmp"},
          std::pair<std::string, std::string>{"1+", disk + " cannot be read: " + tooMany}}) {
        const ProgramResult run = RunUnderStrace(
            {"-f", "-qq", "-o", "/dev/null", "-P", disk, "-e", "trace=openat", "-e",
             "inject=openat:error=EMFILE:when=" + when, SplashUpdateProgram(), "\\usbdisk\\logo.bmp"},
            {{"SPLASH_BOARD", board.boardEnv()}});
        EXPECT_EQ(run.out, OpenFailed("\\usbdisk\\logo.bmp")) << when;
        EXPECT_EQ(run.err, "splash-update: \\usbdisk\\logo.bmp did not open: " + reason + "\n") << when;
        EXPECT_EQ(run.exitCode, 1) << when;
    }
    EXPECT_EQ(board.ImageDigest(), before);
}

// ---- the suggested commands, run as printed ----

// Why a command cannot be run here in the shell a person would type it into,
// or nothing: this build's programs run under an emulator or a wrapper, which
// a shell would not put in front of them.
std::string WhyNoHostShell() {
    if (UpdateIsWindowsProgram()) return "";
    if (std::strlen(SPLASH_TEST_EMULATOR) > 0) return "the programs run under an emulator";
    if (UnderTestWrapper()) return "the programs run under a wrapper";
    return "";
}

// `commands`, one a line, typed into the shell of the program under test with
// the programs' directory on the PATH: for this build's programs sh; for the
// Windows program cmd under Wine, reading them from a batch file as it reads
// what is typed (a batch file reads a % apart, which no command here holds).
ProgramResult RunInTheHostsShell(const std::vector<std::string>& commands, const TestBoard& board,
                                 const std::string& boardEnv) {
    const std::filesystem::path programs = std::filesystem::path(SplashUpdateProgram()).parent_path();
    if (!UpdateIsWindowsProgram()) {
        std::string script;
        for (const std::string& command : commands) script += command + "\n";
        const char* path = std::getenv("PATH");
        return RunProgram("/bin/sh", {"-c", script},
                          {{"PATH", programs.string() + ":" + (path != nullptr ? path : "")},
                           {"SPLASH_BOARD", boardEnv}});
    }
    const std::filesystem::path batch = board.dir() / "typed.cmd";
    {
        std::ofstream file(batch, std::ios::binary);
        file << "@echo off\r\nset \"PATH=" << ProgramPath(programs) << ";%PATH%\"\r\n";
        for (const std::string& command : commands) file << command << "\r\n";
    }
    const char* wine = std::getenv("SPLASH_TEST_WINE");
    return RunProgram(wine != nullptr ? wine : "wine", {"cmd", "/c", ProgramPath(batch)},
                      {{"SPLASH_BOARD", boardEnv}});
}

// The command a run's stderr suggests after `marker`: from the program's
// name to the line's end, without the backquote that closes a command in a message.
std::string SuggestedCommand(const std::string& err, const std::string& marker) {
    const std::size_t after = err.rfind(marker);
    const std::size_t at = after == std::string::npos ? after : err.find("splash-", after);
    if (at == std::string::npos) return "";
    std::string command = err.substr(at, err.find('\n', at) - at);
    if (command.ends_with('`')) command.pop_back();
    return command;
}

struct Suggestion {
    std::string name;
    // none: the dialog, which finds no display; "@DISK@" stands for the
    // board's USB disk as the program names it, with forward slashes.
    std::vector<std::string> args;
    std::string marker;  // what comes before the command
    // Where the command writes the picture ("logo.bmp" on the board's disk),
    // or, for a board to make, the name of its directory in the board's.
    std::string picture;
    std::string newBoard;
    bool damagedBoard = false;  // newBoard holds a board.json that cannot be read
    bool fromTheTool = false;   // splash-board suggests it, given newBoard by --board
};

void PrintTo(const Suggestion& suggestion, std::ostream* out) { *out << suggestion.name; }

// `word` quoted for the shell of the program under test, in the test's own
// words: no word here holds a quote.
std::string TypedForTheHostsShell(const std::string& word) {
    return UpdateIsWindowsProgram() ? "\"" + word + "\"" : "'" + word + "'";
}

class SuggestedCommandTest : public ::testing::TestWithParam<Suggestion> {};

// Typed as shown, the command does what the message says it does: the
// update writes the picture meant, splash-board makes the board. Names with
// spaces and quotes, in the picture's path and in the board's, included.
TEST_P(SuggestedCommandTest, DoesWhatItSaysWhenTypedAsPrinted) {
    if (const std::string why = WhyNoHostShell(); !why.empty()) GTEST_SKIP() << why;
    const Suggestion& suggestion = GetParam();
    TestBoard board;
    board.PutFile("logo.bmp", MakePicture(3000, 1));
    fs::create_directories(board.usbdisk() / "Pics");
    board.PutFile("Pics/Sunset.bmp", MakePicture(3000, 2));
    board.PutFile("my logo.bmp", MakePicture(3000, 3));
    board.PutFile("Pics/it's.bmp", MakePicture(3000, 4));
    board.PutFile("Pics/it's here.bmp", MakePicture(3000, 5));
    const fs::path newBoard = board.dir() / suggestion.newBoard;
    const std::string boardEnv = suggestion.newBoard.empty() ? board.boardEnv() : ProgramPath(newBoard);
    if (suggestion.damagedBoard) {
        fs::create_directories(newBoard);
        std::ofstream(newBoard / "board.json") << "{";
    }
    std::string disk = ProgramPath(board.usbdisk());
    std::replace(disk.begin(), disk.end(), '\\', '/');
    std::vector<std::string> args = suggestion.args;
    for (std::string& arg : args) {
        if (const std::size_t at = arg.find("@DISK@"); at != std::string::npos) arg.replace(at, 6, disk);
    }

    const ProgramResult run =
        suggestion.fromTheTool
            ? RunInTheHostsShell({"splash-board --board " + TypedForTheHostsShell(boardEnv) + " info"}, board,
                                 boardEnv)
            : RunProgram(SplashUpdateProgram(), args,
                         {{"SPLASH_BOARD", boardEnv}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                          {"QT_QPA_PLATFORM", ""}});
    ASSERT_NE(run.exitCode, 0);
    const std::string command = SuggestedCommand(run.err, suggestion.marker);
    ASSERT_FALSE(command.empty()) << run.err;

    const ProgramResult typed = RunInTheHostsShell({command}, board, boardEnv);

    EXPECT_EQ(typed.exitCode, 0) << command << "\n" << typed.out << typed.err;
    if (!suggestion.newBoard.empty()) {
        EXPECT_NE(ReadText(newBoard / "board.json").find("\"format\": 1"), std::string::npos) << command;
        return;
    }
    EXPECT_TRUE(typed.out.ends_with("Update is done, reset the system please.\n")) << command << "\n" << typed.out;
    std::ifstream file(board.usbdisk() / suggestion.picture, std::ios::binary);
    const std::vector<std::uint8_t> picture{std::istreambuf_iterator<char>(file), {}};
    ASSERT_FALSE(picture.empty());
    std::vector<std::uint8_t> first = board.BlockData(16);
    first.resize(picture.size());
    EXPECT_EQ(first, picture) << command;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, SuggestedCommandTest,
    ::testing::Values(
        Suggestion{"QuoteIt", {"usbdiskpicssunset.bmp"}, "quote it", "Pics/Sunset.bmp", ""},
        Suggestion{"QuoteItWithAQuoteInTheName", {"usbdiskpicsit's.bmp"}, "quote it", "Pics/it's.bmp", ""},
        Suggestion{"QuoteItOnce", {"'\\usbdisk\\my", "logo.bmp'"}, "quote it once", "my logo.bmp", ""},
        Suggestion{"ThePictureAlone", {"\\usbdisk\\my", "logo.bmp", "more"}, "the picture alone",
                   "my logo.bmp", ""},
        Suggestion{"Backslashes", {"/usbdisk/Pics/it's", "here.bmp"}, "use backslashes", "Pics/it's here.bmp", ""},
        Suggestion{"ThePathOnTheBoard", {"@DISK@/my logo.bmp"}, "names that file", "my logo.bmp", ""},
        Suggestion{"BeginWithTheDisk", {"my pictures\\my", "logo.bmp"}, "e.g.", "my logo.bmp", ""},
        // Without a display (or a dialog in the build): how to run headless.
        Suggestion{"RunHeadless", {}, "give the picture's path", "logo.bmp", ""},
        Suggestion{"MakeTheBoard", {"\\usbdisk\\logo.bmp"}, "make one with", "", "it's a new board"},
        Suggestion{"MakeTheBoardAnew", {"\\usbdisk\\logo.bmp"}, "make a new board with", "", "my boards b",
                   true},
        Suggestion{"MakeTheBoardTheToolFound", {}, "make one with", "", "my boards b", false, true}),
    [](const auto& info) { return info.param.name; });

// A word that a hint names as it was given, typed back as the hint quotes it,
// reaches the program as that word again: the program names it the same.
// Words with a quote, a backslash before one, and what the shells act on.
TEST(CommandLineHints, AWordAHintQuotesReachesTheProgramAsItIsTypedBack) {
    if (const std::string why = WhyNoHostShell(); !why.empty()) GTEST_SKIP() << why;
    TestBoard board;
    const std::vector<std::pair<std::string, std::string>> quoted =
        UpdateIsWindowsProgram()
            ? std::vector<std::pair<std::string, std::string>>{{"\"-x y\"", "a space"},
                                                               {"^\"-say \\^\"hi\\^\" ^& echo no^\"", "quotes, &"},
                                                               {"^\"-a\\\\\\^\"b c\\\\^\"", "backslashes"}}
            : std::vector<std::pair<std::string, std::string>>{{"'-x y'", "a space"},
                                                               {"'-it'\\''s; echo no'", "a quote, ;"},
                                                               {"'-a\\\"$b `c`\\'", "backslashes, $"}};
    std::vector<std::string> commands;
    std::string expected;
    for (const auto& [word, what] : quoted) {
        commands.push_back("splash-update " + word);
        expected += "splash-update: " + word + " is no option" + kOptions;
    }

    const ProgramResult typed = RunInTheHostsShell(commands, board, board.boardEnv());

    EXPECT_EQ(typed.err, expected);
    EXPECT_EQ(typed.out.find("no\n"), std::string::npos) << typed.out;
}

}  // namespace
}  // namespace splash::testing
