// splash-update run headless on boards in temporary directories: what it
// prints, what it exits with, and the bytes it leaves on the flash.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "harness/KilledProgram.h"
#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/TestBoard.h"

namespace splash::testing {
namespace {

// 2 MiB / 128 KiB = 16, so block 15 is the last block before the splash and must stay as it was.
// The tests below mostly write their block numbers as literals counted from 16, so they have to
// change together with this value.
constexpr std::uint32_t kSplashStart = 16;  // 2 MiB in 128 KiB blocks

// Output is compared character by character, so the mixed line ends matter: the first line ends in
// \r\n, the others in \n. The numbers are those of the default board (2048 * 64 = 131072 =
// 0x20000), so a test that gives TestBoard another geometry cannot use this text. It has to stay
// above kOpenedFine, which is built from it during static initialization in order of definition.
const std::string kKernelGeometry =
    "FMD_GetInfo: Get NandFlash Info successfully\r\n"
    "Nand_Init: NbBytePerSector = 2048\n"
    "Nand_Init: NbSectorPerBlock = 64\n"
    "Nand_Init: NbBytePerBlock = 0x20000\n"
    "Nand_Init: NbBlock = 1024\n";

// The spare area that each sector of a written block must carry, fill sectors included. Byte 5
// stays 0xFF here, because that is the byte which the bad-block mark clears to 0x00.
const std::vector<std::uint8_t> kWrittenSpare = [] {
    std::vector<std::uint8_t> spare(64, 0xFF);
    spare[4] = 0xFC;
    return spare;
}();


// The picture's blocks as the layout puts them, checked byte for byte: data,
// 0xFF fill after the last piece, and every sector's spare.
void ExpectPictureAt(const TestBoard& board, const std::vector<std::uint8_t>& picture,
                     const std::vector<std::uint32_t>& blocks) {
    // Piece n of the picture is expected in blocks[n], so the caller lists one block for each
    // piece, in picture order, with skipped blocks left out. A shorter list would leave the tail
    // of the picture unchecked, and a longer one would run past its end.
    for (std::size_t piece = 0; piece < blocks.size(); ++piece) {
        // Starting from a block full of 0xFF gives the expected fill behind a short last piece
        // without a second step.
        std::vector<std::uint8_t> expected(kBlock, 0xFF);
        const std::size_t from = piece * kBlock;
        // For a picture of 263144 bytes the third piece starts at 262144, so count is min(131072,
        // 1000) = 1000 and the other 130072 bytes of the block stay 0xFF.
        const std::size_t count = std::min<std::size_t>(kBlock, picture.size() - from);
        std::copy_n(picture.begin() + static_cast<std::ptrdiff_t>(from), count, expected.begin());
        // A failed ASSERT leaves this helper at the first wrong block, which keeps the log short,
        // but the calling test goes on with its next line.
        ASSERT_EQ(board.BlockData(blocks[piece]), expected) << "block " << blocks[piece];
        // The sector count is fixed at 64, so the helper fits boards with 64 sectors per block.
        for (std::uint32_t sector = 0; sector < 64; ++sector) {
            ASSERT_EQ(board.Spare(blocks[piece], sector), kWrittenSpare)
                << "block " << blocks[piece] << " sector " << sector;
        }
    }
}

// Compares all the data but the spare of sector 0 alone. A block that was never written on a new
// board reads the same as an erased one, so this also serves to show that a neighbour of the
// splash was left alone.
void ExpectErased(const TestBoard& board, std::uint32_t block) {
    EXPECT_EQ(board.BlockData(block), std::vector<std::uint8_t>(kBlock, 0xFF)) << "block " << block;
    EXPECT_EQ(board.Spare(block, 0), std::vector<std::uint8_t>(64, 0xFF)) << "block " << block;
}

TEST(HeadlessUpdate, WritesThePictureAndSaysSo) {
    TestBoard board;
    const std::vector<std::uint8_t> picture = MakePicture(2 * kBlock + 1000);
    board.PutFile("logo.bmp", picture);

    const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"});

    // One # stands for each piece written: 2 * 131072 + 1000 = 263144 bytes make three pieces, the
    // last of 1000 bytes.
    EXPECT_EQ(run.out, kKernelGeometry +
                           "Nand_Init: 1024 reserved blocks with 0 bad blocks.\r\n"
                           "start to update splash...\n"
                           "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 263144 bytes\n"
                           "update->###\n"
                           "Update is done, reset the system please.\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    ExpectPictureAt(board, picture, {16, 17, 18});
    // The blocks on both sides of the splash, 15 and 19, must not have been written to.
    ExpectErased(board, kSplashStart - 1);
    ExpectErased(board, 19);
}

TEST(HeadlessUpdate, FindsAMixedCaseNameThroughTheLowerCasedPath) {
    TestBoard board;
    const std::vector<std::uint8_t> picture = MakePicture(5000);
    board.PutFile("Boot Logo.BMP", picture);

    // The two arguments become "\USBDisk\BOOT LOGO.Bmp" and are then lower-cased, as the size line
    // shows. The file on the disk is "Boot Logo.BMP", so the program can open it only by matching
    // names without regard to case.
    const ProgramResult run = Update(board, {"\\USBDisk\\BOOT", "LOGO.Bmp"});

    EXPECT_NE(run.out.find("Nand_UpdateSplash: size of \\usbdisk\\boot logo.bmp = 5000 bytes\n"
                           "update->#\n"
                           "Update is done, reset the system please.\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.exitCode, 0);
    ExpectPictureAt(board, picture, {16});
}

// The arguments are joined by single spaces, an empty one included, whatever
// the host does to pass them on (Windows passes one command line, split again
// by the program).
TEST(HeadlessUpdate, JoinsTheArgumentsBySingleSpaces) {
    TestBoard board;
    const std::vector<std::uint8_t> picture = MakePicture(3000);
    board.PutFile("my  logo.bmp", picture);

    const ProgramResult run = Update(board, {"\\usbdisk\\my", "", "logo.bmp"});

    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Nand_UpdateSplash: size of \\usbdisk\\my  logo.bmp = 3000 bytes\n"), std::string::npos)
        << run.out;
    ExpectPictureAt(board, picture, {16});
}

TEST(HeadlessUpdate, AcceptsAReadOnlyPicture) {
    TestBoard board;
    const std::vector<std::uint8_t> picture = MakePicture(3000);
    board.PutFile("logo.bmp", picture);
    // Replaces the whole mode with owner read, so a program that asked for write access as well
    // would fail to open the picture, unless the test runs as root.
    std::filesystem::permissions(board.usbdisk() / "logo.bmp", std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);

    const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"});

    EXPECT_EQ(run.exitCode, 0) << run.out;
    ExpectPictureAt(board, picture, {16});
}

// An empty file has nothing the boot loader could find: refused, and the old picture stays.
TEST(HeadlessUpdate, RefusesAnEmptyPictureAndKeepsTheOldOne) {
    TestBoard board;
    const std::vector<std::uint8_t> old = MakePicture(3000);
    board.PutFile("old.bmp", old);
    // The old picture must really be on the flash, or the checks at the end would prove nothing,
    // hence the ASSERT.
    ASSERT_EQ(Update(board, {"\\usbdisk\\old.bmp"}).exitCode, 0);
    board.PutFile("empty.bmp", {});
    // Taken after the first update and before the second, so that an equal digest at the end means
    // the refused update changed nothing in the image.
    const std::uint64_t before = board.ImageDigest();

    const ProgramResult run = Update(board, {"\\usbdisk\\empty.bmp"});

    EXPECT_EQ(run.out, kKernelGeometry +
                           "Nand_Init: 1024 reserved blocks with 0 bad blocks.\r\n"
                           "start to update splash...\n"
                           "Nand_UpdateSplash: size of \\usbdisk\\empty.bmp = 0 bytes\n"
                           "Nand_UpdateSplash: \\usbdisk\\empty.bmp does not begin with BM, the boot loader would "
                           "not show it!\n"
                           "splash upadte failed!\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(board.ImageDigest(), before);
    ExpectPictureAt(board, old, {16});
}

struct RefusedPath {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores, as GoogleTest requires.
    std::string name;
    std::vector<std::string> args;
    // The whole of stdout, not a part of it: a refusal by a path rule must print nothing about the
    // flash.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. It makes a failure report show the case's name instead of the whole struct.
void PrintTo(const RefusedPath& path, std::ostream* out) { *out << path.name; }

class RefusedPaths : public ::testing::TestWithParam<RefusedPath> {};

// Every path rule, and the paths that the USB disk itself does not open:
// one message each, exit 1, and the flash untouched.
TEST_P(RefusedPaths, LeaveTheFlashUntouched) {
    TestBoard board;
    board.PutFile("logo.bmp", MakePicture(3000));
    // This file begins with BM, so the check for a picture's first two bytes cannot be what
    // refuses it. If a path leading out of the USB disk were followed, the update would get
    // further than the open, and the expected message would not match.
    std::ofstream(board.dir() / "outside.bmp") << "BM outside";
    // The link itself lies inside the disk and has a well-formed name. Only its target is outside,
    // so the refusal has to come from looking at where it leads.
    std::filesystem::create_symlink(board.dir() / "outside.bmp", board.usbdisk() / "link.bmp");
    const std::uint64_t before = board.ImageDigest();

    const ProgramResult run = Update(board, GetParam().args);

    EXPECT_EQ(run.out, GetParam().message);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(board.ImageDigest(), before);
}

// What a run prints once the path has passed the rules and the flash has been opened. A case whose
// message begins with this text was refused later, when the picture itself was to be opened.
const std::string kOpenedFine = kKernelGeometry +
                                "Nand_Init: 1024 reserved blocks with 0 bad blocks.\r\n"
                                "start to update splash...\n";

// The first six cases break a rule on the path's text and end before the flash is looked at; the
// last four are well formed and fail at the open. TooLong has 9 + 250 + 4 = 263 characters, over
// the limit of 259. LoneSpace is an argument all the same, so it is judged as a path, where an
// empty command line would ask for the dialog.
INSTANTIATE_TEST_SUITE_P(
    HeadlessUpdate, RefusedPaths,
    ::testing::Values(
        RefusedPath{"LoneSpace", {" "}, "The input parameter should be like <\\usbdisk\\xxx.bmp>\n"},
        RefusedPath{"PrefixAndExtensionOnly", {"\\usbdisk\\.bmp"}, "The input parameter should be like <\\usbdisk\\xxx.bmp>\n"},
        RefusedPath{"PrefixFurtherIn", {"\\flash\\usbdisk\\logo.bmp"},
                    "The input parameter is required to begin with <\\usbdisk\\******>\n"},
        RefusedPath{"Quoted", {"\"\\usbdisk\\logo.bmp\""},
                    "The input parameter is required to begin with <\\usbdisk\\******>\n"},
        RefusedPath{"SecondExtension", {"\\usbdisk\\logo.bmp.png"},
                    "The input parameter is required to end with <******.bmp>\n"},
        RefusedPath{"TooLong", {"\\usbdisk\\" + std::string(250, 'a') + ".bmp"},
                    "The input parameter is required to be at most 259 characters long\n"},
        RefusedPath{"Missing", {"\\usbdisk\\missing.bmp"},
                    kOpenedFine + "Nand_UpdateSplash: Open device file \\usbdisk\\missing.bmp failed!\n"
                                  "splash upadte failed!\n"},
        RefusedPath{"DotDot", {"\\usbdisk\\..\\outside.bmp"},
                    kOpenedFine + "Nand_UpdateSplash: Open device file \\usbdisk\\..\\outside.bmp failed!\n"
                                  "splash upadte failed!\n"},
        RefusedPath{"Dot", {"\\usbdisk\\.\\logo.bmp"},
                    kOpenedFine + "Nand_UpdateSplash: Open device file \\usbdisk\\.\\logo.bmp failed!\n"
                                  "splash upadte failed!\n"},
        RefusedPath{"LinkOut", {"\\usbdisk\\link.bmp"},
                    kOpenedFine + "Nand_UpdateSplash: Open device file \\usbdisk\\link.bmp failed!\n"
                                  "splash upadte failed!\n"}),
    [](const auto& info) { return info.param.name; });

// Pictures too large for the room left are refused before anything is read
// or erased. Only their size matters, so they are sparse files.
struct TooLarge {
    const char* name;
    // Blocks marked bad before the update. Those from block 16 on take away from the room for the
    // picture.
    std::vector<std::uint32_t> bad;
    std::uint64_t size;
    std::string sizeText;  // as the size line gives it
    // What the scan for bad blocks prints: a line for each bad block, then the summary, all ending
    // in \r\n.
    std::string scanLines;
    // The bytes left for a picture, as printed: the good blocks from 16 to the end of the region,
    // times 131072.
    std::string room;
};

void PrintTo(const TooLarge& c, std::ostream* out) { *out << c.name; }

class TooLargePictures : public ::testing::TestWithParam<TooLarge> {};

TEST_P(TooLargePictures, AreRefusedAndNothingIsWritten) {
    const TooLarge& c = GetParam();
    TestBoard board;
    for (const std::uint32_t block : c.bad) board.MarkBad(block);
    board.PutFile("big.bmp", MakePicture(3000));
    // Growing the file keeps its first 3000 bytes, the start of a proper picture, and adds zeros
    // behind them. The size is then the one thing left to refuse it for.
    std::filesystem::resize_file(board.usbdisk() / "big.bmp", c.size);
    const std::uint64_t before = board.ImageDigest();

    const ProgramResult run = Update(board, {"\\usbdisk\\big.bmp"});

    // The same words appear twice in the output, first as the plain size report and then as the
    // start of the refusal. No "update->" follows, since the update ends before the first erase.
    const std::string sizeLine = "Nand_UpdateSplash: size of \\usbdisk\\big.bmp = " + c.sizeText + " bytes";
    EXPECT_EQ(run.out, kKernelGeometry + c.scanLines + "start to update splash...\n" + sizeLine + "\n" + sizeLine +
                           ", but only " + c.room + " bytes are left in the reserved region!\n"
                           "splash upadte failed!\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(board.ImageDigest(), before);
}

// The room runs from block 16 to block 1023, which is 1008 blocks or 132120576 bytes. With block
// 40 bad it is 1007 * 131072 = 131989504 bytes, so 131989505 is the smallest size that must be
// refused. In the second case 2^32 + 1000 = 4294968296 must also be printed in full.
INSTANTIATE_TEST_SUITE_P(
    HeadlessUpdate, TooLargePictures,
    ::testing::Values(
        // Blocks 16 to 1023 less the bad one, and one byte more.
        TooLarge{"OneByteMoreThanTheRoom", {40}, std::uint64_t{1024 - 16 - 1} * kBlock + 1, "131989505",
                 "Nand_Init: block[40] was marked as bad block.\r\n"
                 "Nand_Init: 1024 reserved blocks with 1 bad blocks.\r\n",
                 "131989504"},
        // Its low 32 bits alone would read as 1000 bytes, which would fit.
        TooLarge{"BeyondFourGibibytesInsteadOfWrappingItsSize", {}, (std::uint64_t{1} << 32) + 1000, "4294968296",
                 "Nand_Init: 1024 reserved blocks with 0 bad blocks.\r\n", "132120576"}),
    [](const ::testing::TestParamInfo<TooLarge>& info) { return std::string(info.param.name); });

TEST(HeadlessUpdate, StepsOverAFactoryBadBlockInsideTheSplash) {
    TestBoard board;
    // Block 17 is bad before the program starts, so the scan already knows it, and the second
    // piece goes to block 18 without an erase of 17 being tried.
    board.MarkBad(17);
    const std::vector<std::uint8_t> picture = MakePicture(2 * kBlock);
    board.PutFile("logo.bmp", picture);

    const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"});

    EXPECT_EQ(run.exitCode, 0) << run.out;
    ExpectPictureAt(board, picture, {16, 18});
}

TEST(HeadlessUpdate, MarksABlockThatFailsToEraseAndMovesThePieceOn) {
    // The empty braces keep the default geometry. The text is a piece of the board's JSON settings
    // and ends in a comma of its own.
    TestBoard board({}, "  \"faults\": {\"erase_fail\": [17]},");
    // 3 * 131072 - 7 = 393209 bytes: three pieces, the last one 7 bytes short of a block, so the
    // fill is tested at its smallest scale too.
    const std::vector<std::uint8_t> picture = MakePicture(3 * kBlock - 7);
    board.PutFile("logo.bmp", picture);

    const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"});

    // "update->" is printed without a line end, so the erase message lands in the middle of the
    // progress line. It comes before the first #, which shows that the erase of block 17 failed
    // before a piece was reported as written. The three # still count pieces, not blocks tried.
    EXPECT_EQ(run.out, kKernelGeometry +
                           "Nand_Init: 1024 reserved blocks with 0 bad blocks.\r\n"
                           "start to update splash...\n"
                           "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 393209 bytes\n"
                           "update->Nand_UpdateSplash: erase block[17] failed!\n###\n"
                           "Update is done, reset the system please.\n");
    // A block that cannot be erased costs one block of room but does not fail the update.
    EXPECT_EQ(run.exitCode, 0);
    ExpectPictureAt(board, picture, {16, 18, 19});
    // Block 17 kept its data and now carries the bad-block mark alone.
    EXPECT_EQ(board.BlockData(17), std::vector<std::uint8_t>(kBlock, 0xFF));
    // The mark is byte 5 of the spare of the block's first sector, set to 0x00. Byte 4 stays 0xFF,
    // unlike in a written sector, and sector 1 must show no change at all.
    std::vector<std::uint8_t> marked(64, 0xFF);
    marked[5] = 0x00;
    EXPECT_EQ(board.Spare(17, 0), marked);
    EXPECT_EQ(board.Spare(17, 1), std::vector<std::uint8_t>(64, 0xFF));
}

// The header block is erased first and written last: a write that fails
// part-way leaves no picture at the start block, never a mix of old and new.
TEST(HeadlessUpdate, StopsAtAFailedWriteWithTheHeaderBlockErased) {
    TestBoard board({}, "  \"faults\": {\"write_fail\": [17]},");
    const std::vector<std::uint8_t> picture = MakePicture(2 * kBlock + 5);
    board.PutFile("logo.bmp", picture);

    const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"});

    // No # comes before the message: the header block 16 is left for last, so block 17 is the
    // first to be written. Unlike a failed erase, a failed write is not moved to another block;
    // the update stops there, which is why block 18 is empty too.
    EXPECT_EQ(run.out, kKernelGeometry +
                           "Nand_Init: 1024 reserved blocks with 0 bad blocks.\r\n"
                           "start to update splash...\n"
                           "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 262149 bytes\n"
                           "update->Nand_UpdateSplash: write block[17] failed!\n"
                           "splash upadte failed!\n");
    EXPECT_EQ(run.exitCode, 1);
    ExpectErased(board, 16);
    ExpectErased(board, 17);
    ExpectErased(board, 18);
}

TEST(HeadlessUpdate, GoesThroughTheNandDriverWithoutAKernelRoute) {
    TestBoard board({}, "  \"kernel_route\": false,");
    const std::vector<std::uint8_t> picture = MakePicture(4000);
    board.PutFile("logo.bmp", picture);

    const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"});

    // The number after 0x can differ from run to run, so the output is checked in two parts: this
    // fixed start, then everything after the end of that line.
    const std::string opened = "OpenNandDriver: device name of store NANDFS is DSK1:\n"
                               "OpenNandDriver: Open device file DSK1: 0x";
    ASSERT_EQ(run.out.compare(0, opened.size(), opened), 0) << run.out;
    // If the line had no end, find would give npos, and after + 1 would wrap to 0. The whole
    // output would then be compared below and fail the test, instead of substr throwing.
    const std::size_t after = run.out.find('\n', opened.size());
    EXPECT_EQ(run.out.substr(after + 1), kKernelGeometry +
                                             "Nand_Init: 1024 reserved blocks with 0 bad blocks.\r\n"
                                             "start to update splash...\n"
                                             "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 4000 bytes\n"
                                             "update->#\n"
                                             "Update is done, reset the system please.\n");
    EXPECT_EQ(run.exitCode, 0);
    ExpectPictureAt(board, picture, {16});
}

TEST(HeadlessUpdate, SaysSoWhenNoRouteReachesTheFlash) {
    // Neither store is named exactly NANDFS. NANDFS2 begins with that name and has the device
    // DSK1: that the driver route opens in the test above, so a match by prefix or by device would
    // wrongly succeed here.
    TestBoard board({}, "  \"kernel_route\": false,\n"
                        "  \"stores\": [{\"name\": \"USBDISK\", \"device\": \"DSK2:\"},"
                        " {\"name\": \"NANDFS2\", \"device\": \"DSK1:\"}],");
    board.PutFile("logo.bmp", MakePicture(4000));
    const std::uint64_t before = board.ImageDigest();

    const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"});

    // The run ends before "start to update splash..." and so before the picture is opened. The
    // board itself is usable, so the exit code is 1 and not the 2 of a board that cannot be
    // opened.
    EXPECT_EQ(run.out, "OpenNandDriver: can not find NANDFS\n"
                       "FMD_GetInfo: No NandFlash Driver\r\n"
                       "Nand_Init: can not get nandflash info!\n"
                       "Make sure that BinFS is installed, which is reuired by the program!\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(board.ImageDigest(), before);
}

TEST(HeadlessUpdate, SetsShowExtAndKeepsEveryOtherRegistryValue) {
    SKIP_FOR_WINDOWS_PROGRAM("the Windows program writes the shell setting into the Windows registry, not the "
                             "board's registry.reg (WindowsProgram.WritesShowExtIntoTheWindowsRegistry)");
    TestBoard board;
    // ShowExt starts at 0 so that a change can be seen. "Other" shares its key and "Kept" lies
    // under another key, so both a rewritten key and a rewritten file would lose something the
    // test looks for.
    const std::string before =
        "REGEDIT4\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
        "\"Kept\"=\"as it was\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell\\FileExplorer\\Settings]\r\n"
        "\"ShowExt\"=dword:00000000\r\n"
        "\"Other\"=dword:0000002a\r\n\r\n";
    std::ofstream(board.dir() / "registry.reg", std::ios::binary) << before;

    // A lone space breaks the path rules and ends with exit code 1, yet the setting must have been
    // written. It is therefore written before the path is judged, and the test needs no picture.
    const ProgramResult run = Update(board, {" "});

    EXPECT_EQ(run.exitCode, 1);
    const std::string after = ReadText(board.dir() / "registry.reg");
    EXPECT_NE(after.find("\"Kept\"=\"as it was\""), std::string::npos) << after;
    EXPECT_NE(after.find("\"Other\"=dword:0000002a"), std::string::npos) << after;
    EXPECT_NE(after.find("\"ShowExt\"=dword:00000001"), std::string::npos) << after;
    // The old value must be replaced. A second ShowExt line beside it would pass the check above
    // but fail this one.
    EXPECT_EQ(after.find("\"ShowExt\"=dword:00000000"), std::string::npos) << after;
    // No temporary file may be left beside the registry file once the program has ended.
    EXPECT_FALSE(std::filesystem::exists(board.dir() / "registry.reg.tmp"));
}

TEST(HeadlessUpdate, CreatesTheShellKeysOnAFreshBoard) {
    SKIP_FOR_WINDOWS_PROGRAM("the Windows program writes the shell setting into the Windows registry, not the "
                             "board's registry.reg (WindowsProgram.WritesShowExtIntoTheWindowsRegistry)");
    TestBoard board;
    ASSERT_EQ(Update(board, {" "}).exitCode, 1);
    const std::string after = ReadText(board.dir() / "registry.reg");
    // The closing bracket is part of the text looked for, so each search finds its own key and not
    // a longer one that begins the same way.
    const std::size_t shell = after.find("[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell]");
    const std::size_t explorer = after.find("[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell\\FileExplorer]");
    const std::size_t settings =
        after.find("[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell\\FileExplorer\\Settings]");
    ASSERT_NE(settings, std::string::npos) << after;
    // A parent key must come before its child. A missing parent is caught as well: find then gives
    // npos, the largest value, and one of these two comparisons fails.
    EXPECT_LT(shell, explorer);
    EXPECT_LT(explorer, settings);
    // The search starts at the Settings key, so a value written under one of the parent keys does
    // not count.
    EXPECT_NE(after.find("\"ShowExt\"=dword:00000001", settings), std::string::npos) << after;
}

struct BrokenBoard {
    const char* what;
    std::string config;    // replaces board.json when not empty
    // 0 leaves the image as it is. The value is subtracted from the file's size, so it must be
    // positive and no larger than that.
    std::int64_t imageCut;  // bytes taken off nand.img
    // A part of stderr that has to appear somewhere in it: the whole message where its wording
    // matters, otherwise just the name of the key or file at fault.
    const char* expectedInError;
};

void PrintTo(const BrokenBoard& board, std::ostream* out) { *out << board.what; }

class BrokenBoards : public ::testing::TestWithParam<BrokenBoard> {};

TEST_P(BrokenBoards, AreRefusedWithExitTwoAndNothingWritten) {
    TestBoard board;
    board.PutFile("logo.bmp", MakePicture(3000));
    if (!GetParam().config.empty()) board.WriteConfig(GetParam().config);
    if (GetParam().imageCut != 0) {
        std::filesystem::resize_file(board.image(), std::filesystem::file_size(board.image()) -
                                                         static_cast<std::uint64_t>(GetParam().imageCut));
    }
    // Taken after the image has been cut, so the comparison at the end is with the damaged board
    // as the program found it.
    const std::uint64_t before = board.ImageDigest();

    const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"});

    // Exit code 2 with an empty stdout tells a board that cannot be used from an update that
    // failed, which exits with 1 after printing its reason on stdout.
    EXPECT_EQ(run.exitCode, 2) << GetParam().what;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(GetParam().expectedInError), std::string::npos) << run.err;
    EXPECT_EQ(board.ImageDigest(), before);
}

// The text of MalformedJson is 13 characters long, so the error is at column 14, just behind its
// end. In KeyGivenTwice the two values differ, so taking either the first or the last would
// quietly choose a route for the user.
INSTANTIATE_TEST_SUITE_P(
    HeadlessUpdate, BrokenBoards,
    ::testing::Values(
        BrokenBoard{"MalformedJson", "{\"format\": 1,", 0,
                    "board.json: damaged: not valid JSON at line 1, column 14 (the text ends before the JSON "
                    "does); mend it, or make a new board with `splash-board create "},
        BrokenBoard{"WrongType", "{\"format\": 1, \"kernel_route\": \"yes\"}", 0, "kernel_route"},
        BrokenBoard{"UnknownKey", "{\"format\": 1, \"colour\": 3}", 0, "colour"},
        BrokenBoard{"ImageOneByteShort", "", 1, "nand.img"},
        // Once a segmentation fault: the message showing the value recursed through it.
        BrokenBoard{"NestedSeventyThousandLevels",
                    "{\"flash\": " + std::string(70000, '[') + std::string(70000, ']') + "}", 0,
                    "board.json: nested deeper than 16 levels (a board needs 3)"},
        BrokenBoard{"KeyGivenTwice", "{\"format\": 1, \"kernel_route\": true, \"kernel_route\": false}", 0,
                    "board.json: \"kernel_route\" is given twice"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(HeadlessUpdate, AnswersHelpAndVersionWithoutTouchingABoard) {
    // A board that does not exist makes an ordinary run end with exit code 2, so exit code 0 here
    // shows that the option is answered before the board is looked for.
    const ProgramResult help = RunProgram(SplashUpdateProgram(), {"--help"},
                                          {{"SPLASH_BOARD", "/nonexistent/splash-board-dir"}});
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the usage line.
    EXPECT_EQ(help.out.rfind("usage: splash-update [PATH]\n", 0), 0u) << help.out;
    // The default board, as a user of the host writes where it is.
    const std::string defaultBoard = UpdateIsWindowsProgram()
                                         ? "\n%LOCALAPPDATA%\\splash-update\\board, created on first use.\n"
                                         : "\n${XDG_DATA_HOME:-$HOME/.local/share}/splash-update/board, created on first use.\n";
    EXPECT_NE(help.out.find(defaultBoard), std::string::npos) << help.out;
    const ProgramResult version = RunProgram(SplashUpdateProgram(), {"--version"},
                                             {{"SPLASH_BOARD", "/nonexistent/splash-board-dir"}});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "splash-update 1.0.0.1\n");
}

TEST(HeadlessUpdate, AnEmptyCommandLineWithoutADisplaySaysHowToRunHeadless) {
    SKIP_FOR_WINDOWS_PROGRAM("Windows has no display to be missing (DISPLAY is X11's): the Windows program "
                             "opens its linked-in dialog, whose start without a desktop is the dialog's own test's");
    TestBoard board;
    const std::uint64_t before = board.ImageDigest();

    // With no argument the program would open its dialog. The variables are set to empty so that a
    // desktop session the tests run in does not lend it a display.
    const ProgramResult run =
        Update(board, {}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // The advice puts the path in single quotes, because a POSIX shell would otherwise take the
    // backslashes away.
    EXPECT_NE(run.err.find("splash-update '\\usbdisk\\logo.bmp'"), std::string::npos) << run.err;
    // It stopped before the board was opened: not even the shell setting was written.
    EXPECT_FALSE(std::filesystem::exists(board.dir() / "registry.reg"));
    EXPECT_EQ(board.ImageDigest(), before);
}

// SPLASH_BOARD in a script the ANSI code page of Windows cannot carry: the
// board is found all the same (here through a link of that name, which the
// board's directory may be reached by).
TEST(HeadlessUpdate, FindsABoardWhoseDirectoryNameIsInAnyScript) {
    TestBoard board;
    const std::vector<std::uint8_t> picture = MakePicture(3000);
    board.PutFile("logo.bmp", picture);
    // The link lies beside the board's directory and begins with its name, so tests on other
    // boards do not collide with it.
    const std::filesystem::path named =
        board.dir().parent_path() / (board.dir().filename().string() + "-\xE6\x9D\xBF");  // -板
    std::filesystem::create_directory_symlink(board.dir(), named);

    const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"}, {{"SPLASH_BOARD", ProgramPath(named)}});
    // Removes the link and not the directory it leads to. This is done before the checks, so that
    // a failing one cannot leave the link behind in the temporary directory.
    std::filesystem::remove(named);

    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    ExpectPictureAt(board, picture, {16});
}

TEST(HeadlessUpdate, ABoardThatIsNotThereIsAnError) {
    const ProgramResult run =
        RunProgram(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"},
                   {{"SPLASH_BOARD", "/nonexistent/splash-board-dir"}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // A board that SPLASH_BOARD names is not created on the fly, as the default one is on first
    // use; the message has to tell the user how to make it.
    EXPECT_NE(run.err.find("splash-board create"), std::string::npos) << run.err;
}

// Without a board the dialog would show the reason in a message box; on a
// display that cannot be reached the program still ends with exit 2, not abort().
TEST(HeadlessUpdate, NoBoardForTheDialogOnADisplayThatIsNotThereExitsTwo) {
    if (!SPLASH_TEST_HAS_DIALOG) GTEST_SKIP() << "this build has no dialog";
    SKIP_FOR_WINDOWS_PROGRAM("the Windows dialog's start-up error box is the Windows dialog's own test's");
    // DISPLAY is not empty here, so the program gets past the check for a missing display that the
    // test with an empty command line meets. It then has to report the missing board without a
    // window to show it in.
    const ProgramResult run =
        RunProgram(SplashUpdateProgram(), {},
                   {{"SPLASH_BOARD", "/nonexistent/splash-board-dir"}, {"DISPLAY", ":1999"},
                    {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("splash-update: SPLASH_BOARD names /nonexistent/splash-board-dir", 0), 0u)
        << run.err;
}

TEST(HeadlessUpdate, ABusyBoardIsRefusedWhenWaitingIsOff) {
    SKIP_FOR_WINDOWS_PROGRAM("Wine's LockFileEx does not see a flock(2) taken by a Linux program: a board is "
                             "used from one side at a time");
    TestBoard board;
    board.PutFile("logo.bmp", MakePicture(3000));
    // The lock file is created if need be, since the board may not have been used yet. The flock
    // belongs to this descriptor and holds until it is closed, so it stays taken for the whole run
    // below.
    const int lock = ::open((board.dir() / ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const std::uint64_t before = board.ImageDigest();

    // With a wait of 0 the program must give up at once. If it waited here, it would wait for a
    // lock that this test releases only after the run has ended.
    const ProgramResult run = Update(board, {"\\usbdisk\\logo.bmp"}, {{"SPLASH_BOARD_WAIT", "0"}});
    ::close(lock);

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // A holder that writes no record of itself into the lock file (this
    // test, as an older program would) is another program.
    EXPECT_EQ(run.err, "splash-update: board " + board.dir().string() + " is busy: another program is using it\n");
    EXPECT_EQ(board.ImageDigest(), before);
}

// The process id a busy board's message names for its holder, from
// "... (process N) ...": none when it names none.
std::optional<long> NamedProcess(const std::string& message) {
    // For "splash-update (process 4711) is using it" the number starts right behind this mark and
    // ends at the next ")", which gives 4711.
    const std::string mark = "(process ";
    const std::size_t at = message.find(mark);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t from = at + mark.size();
    const std::size_t end = message.find(')', from);
    // Empty brackets count as no number, since std::stol throws when it is given no digits.
    if (end == std::string::npos || end == from) return std::nullopt;
    const std::string digits = message.substr(from, end - from);
    // std::stol would read "12x" as 12, so anything but digits is turned away first.
    if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stol(digits);
}

// Whether `pid` is a child of this process whose command line holds `word`:
// the holder this test started, as the system knows it.
bool IsChildRunning(long pid, const std::string& word) {
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const std::size_t nameEnd = stat.rfind(')');
    // For a process that has ended, /proc has no such file, the text read is empty and there is no
    // ")" to find.
    if (nameEnd == std::string::npos) return false;
    // From "4711 (a) b) S 4700 ..." the last ")" leaves " S 4700 ...", so state is S and parent is
    // 4700. Searching for the first ")" would take "b)" for the state.
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string state;
    long parent = 0;
    fields >> state >> parent;
    std::ifstream cmdlineFile("/proc/" + std::to_string(pid) + "/cmdline");
    // The arguments in this file are separated by NUL bytes. They are read into a std::string and
    // searched there, as a C string would end after the program's name.
    const std::string cmdline((std::istreambuf_iterator<char>(cmdlineFile)), {});
    // The word alone could match a process of another test run, and the parent alone could match
    // another child of this one, so both are asked for.
    return parent == ::getpid() && cmdline.find(word) != std::string::npos;
}

// A board that a real program holds, stopped by the write gate right after
// its first write of the flash image: a second program that finds the board
// busy names the first, by its own name and the process id the system knows
// it by, in the waiting notice and in the error, with how to wait for it.
TEST(HeadlessUpdate, ABusyBoardNamesTheProgramThatHoldsIt) {
    struct Case {
        const char* name;
        bool holderIsTheTool;  // splash-board marking a block bad, else an update
        const char* wait;      // SPLASH_BOARD_WAIT for the second
    };
    const Case cases[] = {{"an update, not waited for", false, "0"}, {"splash-board, waited for", true, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board({64, 64, 2048, 64}, "");
        // Both pictures are four pieces long, so an update still has writes left to do when it is
        // stopped after its first one.
        board.PutFile("holder.bmp", MakePicture(3 * kBlock + 5, 1));
        board.PutFile("waiter.bmp", MakePicture(3 * kBlock + 5, 2));
        // The tool is this build's; the update that waits for it is too, as
        // Wine's locks do not meet a Linux program's.
        const std::string holderProgram = c.holderIsTheTool ? SplashBoardProgram() : SplashUpdateProgram();
        const std::vector<std::string> holderArgs =
            c.holderIsTheTool ? std::vector<std::string>{"--board", board.dir().string(), "bad", "40"}
                              : std::vector<std::string>{"\\usbdisk\\holder.bmp"};
        const std::map<std::string, std::string> holderEnv{
            {"SPLASH_BOARD", c.holderIsTheTool ? board.dir().string() : board.boardEnv()}};
        const bool windowsWaiter = !c.holderIsTheTool && UpdateIsWindowsProgram();
        const std::string waiterProgram = c.holderIsTheTool ? ThisBuildsUpdateProgram() : SplashUpdateProgram();
        const std::string dir = windowsWaiter ? ProgramPath(board.dir()) : board.dir().string();

        ProgramResult waiter;
        bool holderRunning = false;
        std::optional<long> named;
        Interruption holdTheBoard;
        // Runs while the holder is stopped and still has the board. The second program must end by
        // itself in that time, which it does because its wait is 0 or 1 second; a wait without
        // limit would never end, as the holder goes on only after this returns.
        holdTheBoard.act = [&] {
            waiter = RunProgram(waiterProgram, {"\\usbdisk\\waiter.bmp"},
                                {{"SPLASH_BOARD", dir}, {"SPLASH_BOARD_WAIT", c.wait}});
            named = NamedProcess(waiter.err);
            // Looked at while the holder is still held, so that its id is its own.
            holderRunning = named && IsChildRunning(*named, c.holderIsTheTool ? "bad" : "holder.bmp");
        };
        const KilledRun holder = RunAndInterruptAfterWrites(holderProgram, holderArgs, holderEnv, board.image(), 1,
                                                            holdTheBoard);

        // If the holder had ended too early, the second program would not have been run and its
        // empty result would say nothing about a busy board.
        ASSERT_TRUE(holder.interrupted) << "the holder ended before its first write of the image";
        // The holder was only held up, not killed: it has to finish its work as if nothing had
        // happened.
        EXPECT_EQ(holder.exitCode, 0);
        EXPECT_EQ(waiter.exitCode, 2);
        EXPECT_EQ(waiter.out, "");
        ASSERT_TRUE(named) << waiter.err;
        // The number is taken from the message itself, so the comparison below checks the wording
        // alone. Whether it is the right process is what holderRunning tells.
        const std::string holderName = std::string(c.holderIsTheTool ? "splash-board" : "splash-update") +
                                       " (process " + std::to_string(*named) + ")";
        const bool waited = std::string(c.wait) != "0";
        // Without a wait there is one line, ending in "to wait for it". With a wait of 1 the
        // notice "waiting up to 1 s for it" comes first, and the error then ends in "to wait
        // longer".
        EXPECT_EQ(waiter.err,
                  (waited ? "splash-update: board " + dir + " is in use by " + holderName + "; waiting up to " +
                                c.wait + " s for it\n"
                          : std::string()) +
                      "splash-update: board " + dir + " is busy: " + holderName +
                      " is using it; set SPLASH_BOARD_WAIT=SECONDS to wait " + (waited ? "longer" : "for it") + "\n");
        // The Windows program's id is Wine's own, which no Linux tool shows.
        if (!windowsWaiter) {
            EXPECT_TRUE(holderRunning) << "process " << *named << " is not the holder";
        }
    }
}

// Two programs started together on one board: the second waits for the
// first, and the splash is one picture whole, never a mix of the two.
TEST(HeadlessUpdate, TwoProgramsOnOneBoardNeverMixTheirBlocks) {
    TestBoard board;
    // Same size but different contents: both pictures fill the same seven blocks, 16 to 22, so a
    // block from the wrong program cannot go unnoticed as a leftover behind a shorter picture.
    const std::vector<std::uint8_t> first = MakePicture(6 * kBlock + 11, 1);
    const std::vector<std::uint8_t> second = MakePicture(6 * kBlock + 11, 2);
    board.PutFile("first.bmp", first);
    board.PutFile("second.bmp", second);

    for (int round = 0; round < RaceRounds(); ++round) {
        const auto [ra, rb] = RunTogether([&] { return Update(board, {"\\usbdisk\\first.bmp"}); },
                                          [&] { return Update(board, {"\\usbdisk\\second.bmp"}); });
        // Both must succeed. No SPLASH_BOARD_WAIT is given here, so the program that comes second
        // has to wait for the board by default instead of refusing.
        ASSERT_EQ(ra.exitCode, 0) << ra.out << ra.err;
        ASSERT_EQ(rb.exitCode, 0) << rb.out << rb.err;

        // The program that ran last owns the splash, and which one that is changes from round to
        // round. Block 16 decides which picture to expect, and the other six blocks must then
        // agree with it; if block 16 matches neither, the comparison with the second picture
        // fails.
        const bool firstWon = board.BlockData(16) == std::vector<std::uint8_t>(first.begin(), first.begin() + kBlock);
        ExpectPictureAt(board, firstWon ? first : second, {16, 17, 18, 19, 20, 21, 22});
    }
}

}  // namespace
}  // namespace splash::testing
