// RunSplashUpdate: the path rules, the whole log of a run, the hint after a
// failed set-up, and a context that is empty again after every outcome.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "system/splash/SplashUpdate.h"

namespace splash {
namespace {

using splash::testing::EngineFixture;
using splash::testing::FakeFile;
using splash::testing::Pattern;
using splash::testing::PicturePattern;
using splash::testing::Utf8;
using Lines = std::vector<std::string>;

const std::string kShouldBeLike = "The input parameter should be like <\\usbdisk\\xxx.bmp>\n";
const std::string kBeginWith = "The input parameter is required to begin with <\\usbdisk\\******>\n";
const std::string kEndWith = "The input parameter is required to end with <******.bmp>\n";
const std::string kTooLong = "The input parameter is required to be at most 259 characters long\n";
const std::string kBinFs = "Make sure that BinFS is installed, which is reuired by the program!\n";
const std::string kFailed = "splash upadte failed!\n";
const std::string kDone = "Update is done, reset the system please.\n";

const std::string kKernelSetUp = "FMD_GetInfo: Get NandFlash Info successfully\r\n";
const std::string kDriverSetUp =
    "OpenNandDriver: device name of store NANDFS is DSK1:\n"
    "OpenNandDriver: Open device file DSK1: 0x3000\n"
    "FMD_GetInfo: Get NandFlash Info successfully\r\n";
const std::string kGeometry =
    "Nand_Init: NbBytePerSector = 2048\n"
    "Nand_Init: NbSectorPerBlock = 64\n"
    "Nand_Init: NbBytePerBlock = 0x20000\n"
    "Nand_Init: NbBlock = 2048\n";

class UpdateRun : public EngineFixture {};

// ---- Path rules -----------------------------------------------------------------

struct PathRule {
    const char* name;
    std::u16string path;
    std::string message;        // the one message of a refused path; empty when it passes
    std::u16string callerAfter;  // the caller's string after the run
};

void PrintTo(const PathRule& c, std::ostream* out) { *out << c.name; }

std::u16string Long(std::size_t nameChars, char16_t letter = u'A') {
    return u"\\USBDISK\\" + std::u16string(nameChars, letter) + u".BMP";
}
std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

class PathRules : public UpdateRun, public ::testing::WithParamInterface<PathRule> {};

TEST_P(PathRules, AreCheckedInOrderOnTheLowerCasedPath) {
    const PathRule& c = GetParam();
    EXPECT_EQ(Run(c.path), FALSE);
    EXPECT_EQ(Utf8(runPath), Utf8(c.callerAfter));
    if (!c.message.empty()) {
        EXPECT_EQ(Log(), c.message);
        EXPECT_EQ(platform.Calls(), Lines{}) << "no flash operation for a refused path";
    } else {
        // The flash stage is reached, and the writer is handed the lower-cased path.
        EXPECT_EQ(Log().rfind(kKernelSetUp + kGeometry, 0), 0u) << Log();
        EXPECT_EQ(platform.CallsNamed({"CreateFileW"}),
                  Lines{"CreateFileW(" + Utf8(c.callerAfter) +
                        ", 0x80000000, 0x3, null, 3, 0x10000000, null) -> INVALID"});
        EXPECT_EQ(Log().substr(Log().find("start to update")),
                  "start to update splash...\nNand_UpdateSplash: Open device file " + Utf8(c.callerAfter) +
                      " failed!\n" + kFailed);
    }
    ExpectContextEmpty();
}

INSTANTIATE_TEST_SUITE_P(
    RunSplashUpdate, PathRules,
    ::testing::Values(
        PathRule{"Empty", u"", kShouldBeLike, u""},
        PathRule{"ThirteenCharactersMeetingBothTextRules", u"\\usbdisk\\.bmp", kShouldBeLike, u"\\usbdisk\\.bmp"},
        PathRule{"TooShortIsLeftUntouched", u"\\USBDISK\\.BMP", kShouldBeLike, u"\\USBDISK\\.BMP"},
        PathRule{"FourteenCharactersPass", u"\\usbdisk\\a.bmp", "", u"\\usbdisk\\a.bmp"},
        PathRule{"CapitalsAreAcceptedAndLowerCased", u"\\USBDISK\\Logo.BMP", "", u"\\usbdisk\\logo.bmp"},
        PathRule{"MixedCase", u"\\UsbDisk\\Boot Logo.bMp", "", u"\\usbdisk\\boot logo.bmp"},
        PathRule{"PrefixOnlyFurtherIn", u"\\Pics\\USBDISK\\A.BMP", kBeginWith, u"\\pics\\usbdisk\\a.bmp"},
        PathRule{"DirectoryThatStartsLikeThePrefix", u"\\usbdiskx\\a.bmp", kBeginWith, u"\\usbdiskx\\a.bmp"},
        PathRule{"NoLeadingBackslash", u"usbdisk\\abcde.bmp", kBeginWith, u"usbdisk\\abcde.bmp"},
        PathRule{"QuotedCommandLine", u"\"\\usbdisk\\a.bmp\"", kBeginWith, u"\"\\usbdisk\\a.bmp\""},
        PathRule{"LeadingSpace", u" \\usbdisk\\a.bmp", kBeginWith, u" \\usbdisk\\a.bmp"},
        PathRule{"OtherExtension", u"\\usbdisk\\a.jpg", kEndWith, u"\\usbdisk\\a.jpg"},
        PathRule{"LongerExtension", u"\\USBDISK\\A.BMPX", kEndWith, u"\\usbdisk\\a.bmpx"},
        PathRule{"SecondExtension", u"\\usbdisk\\a.bmp.jpg", kEndWith, u"\\usbdisk\\a.bmp.jpg"},
        PathRule{"TrailingSpace", u"\\usbdisk\\a.bmp ", kEndWith, u"\\usbdisk\\a.bmp "},
        PathRule{"NoDotBeforeTheExtension", u"\\usbdisk\\aabmp", kEndWith, u"\\usbdisk\\aabmp"},
        PathRule{"TwoHundredFiftyNineCharactersPass", Long(246), "", Lower(Long(246))},
        PathRule{"TwoHundredSixtyAreRefusedUntouched", Long(247), kTooLong, Long(247)},
        PathRule{"FarTooLong", Long(3000, u'b'), kTooLong, Long(3000, u'b')}),
    [](const ::testing::TestParamInfo<PathRule>& info) { return std::string(info.param.name); });

// ---- Whole runs -----------------------------------------------------------------

enum class Route { Kernel, Driver };

void PrintTo(Route route, std::ostream* out) { *out << (route == Route::Kernel ? "kernel route" : "driver route"); }

class WholeRun : public UpdateRun, public ::testing::WithParamInterface<Route> {
protected:
    void SetUp() override {
        UpdateRun::SetUp();
        if (Driver()) platform.DisableKernelRoute();
        platform.flash.status = {{3, BLOCK_STATUS_BAD}};
        picture = PicturePattern(300000, 9);
        platform.PutFile(u"\\usbdisk\\logo.bmp", picture);
    }
    bool Driver() const { return GetParam() == Route::Driver; }
    std::string SetUpLines() const { return Driver() ? kDriverSetUp : kKernelSetUp; }
    std::string SuccessLog() const {
        return SetUpLines() + kGeometry +
               "Nand_Init: block[3] was marked as bad block.\r\n"
               "Nand_Init: 1024 reserved blocks with 1 bad blocks.\r\n"
               "start to update splash...\n"
               "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 300000 bytes\n"
               "update->###\n" + kDone;
    }
    std::vector<std::uint8_t> picture;
};

TEST_P(WholeRun, SuccessfulRunLogsEveryStep) {
    EXPECT_NE(Run(u"\\USBDisk\\Logo.bmp"), FALSE);
    EXPECT_EQ(Log(), SuccessLog());
    EXPECT_EQ(platform.sleeps, std::vector<DWORD>{100});

    // One bad block at or below 16 maps the start to 17.
    std::vector<std::uint8_t> onFlash;
    for (const std::uint32_t block : {17u, 18u, 19u}) {
        const std::vector<std::uint8_t> data = platform.flash.BlockData(block);
        onFlash.insert(onFlash.end(), data.begin(), data.end());
    }
    std::vector<std::uint8_t> expected = picture;
    expected.resize(3 * 0x20000, 0xFF);
    EXPECT_EQ(onFlash, expected);
    EXPECT_EQ(platform.flash.ProgrammedBlocks(), (std::vector<std::uint32_t>{17, 18, 19}));
    ExpectContextEmpty();
}

TEST_P(WholeRun, WriterRequestsAndTeardownInOrder) {
    ASSERT_NE(Run(u"\\usbdisk\\logo.bmp"), FALSE);
    const Lines requests = platform.Requests();
    ASSERT_EQ(requests.size(), (Driver() ? 2u : 1u) + 1024u + 6u);
    const Lines writer(requests.end() - 6, requests.end());
    if (Driver()) {
        EXPECT_EQ(writer, (Lines{
                              "DeviceIoControl(0x3000, 0x71fdc, u32{17}, 4, null, 0, null, null) -> 1",
                              "DeviceIoControl(0x3000, 0x71fdc, u32{18}, 4, null, 0, null, null) -> 1",
                              "DeviceIoControl(0x3000, 0x71fe0, req{2,1152,64,0x10000000,0x10021000}, 20, null, 0, null, null) -> 1",
                              "DeviceIoControl(0x3000, 0x71fdc, u32{19}, 4, null, 0, null, null) -> 1",
                              "DeviceIoControl(0x3000, 0x71fe0, req{2,1216,64,0x10000000,0x10021000}, 20, null, 0, null, null) -> 1",
                              // The header block last: its first sector, with "BM", after the others.
                              "DeviceIoControl(0x3000, 0x71fe0, req{2,1088,64,0x10000000,0x10021000}, 20, null, 0, null, null) -> 1",
                          }));
    } else {
        EXPECT_EQ(writer, (Lines{
                              "KernelIoControl(0x1013e80, req{3,1088,0,0,0}, 20, null, 0, null) -> 1",
                              "KernelIoControl(0x1013e80, req{3,1152,0,0,0}, 20, null, 0, null) -> 1",
                              "KernelIoControl(0x1013e80, req{2,1152,64,0x10000000,0x10021000}, 20, null, 0, null) -> 1",
                              "KernelIoControl(0x1013e80, req{3,1216,0,0,0}, 20, null, 0, null) -> 1",
                              "KernelIoControl(0x1013e80, req{2,1216,64,0x10000000,0x10021000}, 20, null, 0, null) -> 1",
                              "KernelIoControl(0x1013e80, req{2,1088,64,0x10000000,0x10021000}, 20, null, 0, null) -> 1",
                          }));
    }
    // The writer's header buffer, then the file; after the pause the context's
    // buffers and tables, the driver, the cache.
    const Lines tail = platform.CallsNamed({"Sleep", "Release", "CloseHandle"});
    Lines expectedTail{"Release(#6)", "CloseHandle(0x4000) -> 1", "Sleep(100)", "Release(#2)",
                       "Release(#3)", "Release(#4)", "Release(#5)"};
    if (Driver()) expectedTail.push_back("CloseHandle(0x3000) -> 1");
    expectedTail.push_back("Release(#1)");
    ASSERT_GE(tail.size(), expectedTail.size());
    EXPECT_EQ(Lines(tail.end() - static_cast<std::ptrdiff_t>(expectedTail.size()), tail.end()), expectedTail);
}

TEST_P(WholeRun, TwoRunsInARowEachSetUpAfresh) {
    ASSERT_NE(Run(u"\\usbdisk\\logo.bmp"), FALSE);
    const std::size_t firstRequests = platform.Requests().size();
    platform.ClearCalls();
    ASSERT_NE(Run(u"\\usbdisk\\logo.bmp"), FALSE);

    // The second run queries the geometry, allocates and scans as the first did.
    EXPECT_EQ(platform.Requests().size(), firstRequests);
    EXPECT_EQ(platform.CallsNamed({"Allocate"}),
              (Lines{"Allocate(16) -> #7", "Allocate(131072) -> #8", "Allocate(512) -> #9", "Allocate(4096) -> #10",
                     "Allocate(1024) -> #11", "Allocate(131072) -> #12"}));
    std::string second = SuccessLog();
    if (Driver()) {
        // The driver was closed by the first run and is opened anew.
        second.replace(second.find("0x3000"), 6, "0x3001");
    }
    EXPECT_EQ(Log(), SuccessLog() + second);
    EXPECT_EQ(platform.sleeps, (std::vector<DWORD>{100, 100}));
    ExpectContextEmpty();
}

TEST_P(WholeRun, FailedWriteLogsTheFailureLineAndEmptiesTheContext) {
    platform.flash.writeFail = {18};
    EXPECT_EQ(Run(u"\\usbdisk\\logo.bmp"), FALSE);
    const std::string log = Log();
    EXPECT_EQ(log.substr(log.find("start to update")),
              "start to update splash...\n"
              "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 300000 bytes\n"
              "update->Nand_UpdateSplash: write block[18] failed!\n" + kFailed);
    EXPECT_EQ(platform.sleeps, std::vector<DWORD>{});
    ExpectContextEmpty();
}

TEST_P(WholeRun, PictureTooLargeIsRefusedAndTheRunFails) {
    platform.files[u"\\usbdisk\\logo.bmp"].reportedSize = 1007u * 0x20000u + 1u;
    EXPECT_EQ(Run(u"\\usbdisk\\logo.bmp"), FALSE);
    const std::string log = Log();
    // 1007 usable blocks from 17 to 1023.
    EXPECT_EQ(log.substr(log.find("start to update")),
              "start to update splash...\n"
              "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 131989505 bytes\n"
              "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 131989505 bytes, but only 131989504 bytes "
              "are left in the reserved region!\n" + kFailed);
    EXPECT_EQ(platform.flash.erased, std::vector<std::uint32_t>{});
    EXPECT_EQ(platform.flash.writes.size(), 0u);
    ExpectContextEmpty();
}

TEST_P(WholeRun, PictureTheBootLoaderCannotShowIsRefusedAndTheRunFails) {
    platform.files[u"\\usbdisk\\logo.bmp"].bytes[0] = 0x89;  // a PNG's first byte
    EXPECT_EQ(Run(u"\\usbdisk\\logo.bmp"), FALSE);
    const std::string log = Log();
    EXPECT_EQ(log.substr(log.find("start to update")),
              "start to update splash...\n"
              "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 300000 bytes\n"
              "Nand_UpdateSplash: \\usbdisk\\logo.bmp does not begin with BM, the boot loader would not "
              "show it!\n" + kFailed);
    EXPECT_EQ(platform.flash.erased, std::vector<std::uint32_t>{});
    EXPECT_EQ(platform.flash.writes.size(), 0u);
    EXPECT_EQ(platform.sleeps, std::vector<DWORD>{});
    ExpectContextEmpty();
}

TEST_P(WholeRun, FailedSetUpGivesTheBinFsHintAndClosesTheDriver) {
    platform.failAllocation = 2;  // the block buffer, after the geometry cache
    EXPECT_EQ(Run(u"\\usbdisk\\logo.bmp"), FALSE);
    EXPECT_EQ(Log(), SetUpLines() + kGeometry + "Nand_Init: allocate block data buffer failed!\r\n" + kBinFs);
    const Lines traffic = platform.FlashTraffic();
    ASSERT_FALSE(traffic.empty());
    if (Driver()) {
        EXPECT_EQ(traffic.back(), "CloseHandle(0x3000) -> 1");
    }
    EXPECT_EQ(platform.CallsNamed({"Release"}), Lines{"Release(#1)"});
    EXPECT_EQ(platform.CallsNamed({"CreateFileW"}).size(), Driver() ? 1u : 0u) << "the picture is not opened";
    ExpectContextEmpty();
}

TEST_P(WholeRun, ZeroGeometryGivesTheBinFsHint) {
    platform.flash.geometry.NbSectorPerBlock = 0;
    EXPECT_EQ(Run(u"\\usbdisk\\logo.bmp"), FALSE);
    EXPECT_EQ(Log(), SetUpLines() +
                         "Nand_Init: NbBytePerSector = 2048\n"
                         "Nand_Init: NbSectorPerBlock = 0\n"
                         "Nand_Init: NbBytePerBlock = 0x20000\n"
                         "Nand_Init: NbBlock = 2048\n"
                         "Nand_Init: NbBytePerBlock and NbSectorPerBlock must not be 0!\n" + kBinFs);
    ExpectContextEmpty();
}

INSTANTIATE_TEST_SUITE_P(RunSplashUpdate, WholeRun, ::testing::Values(Route::Kernel, Route::Driver),
                         [](const ::testing::TestParamInfo<Route>& info) {
                             return info.param == Route::Kernel ? "Kernel" : "Driver";
                         });

TEST_F(UpdateRun, NoFlashLayerGivesTheBinFsHint) {
    platform.DisableKernelRoute();
    platform.stores = {{u"USBDISK", u"DSK2:"}};
    EXPECT_EQ(Run(u"\\usbdisk\\logo.bmp"), FALSE);
    EXPECT_EQ(Log(),
              "OpenNandDriver: can not find NANDFS\n"
              "FMD_GetInfo: No NandFlash Driver\r\n"
              "Nand_Init: can not get nandflash info!\n" + kBinFs);
    ExpectContextEmpty();
}

TEST_F(UpdateRun, FailedRunDoesNotHinderTheNext) {
    platform.failAllocation = 3;
    EXPECT_EQ(Run(u"\\usbdisk\\a.bmp"), FALSE);
    ExpectContextEmpty();
    ClearLog();
    platform.ClearCalls();
    platform.PutFile(u"\\usbdisk\\a.bmp", PicturePattern(100));

    EXPECT_NE(Run(u"\\usbdisk\\a.bmp"), FALSE);
    EXPECT_EQ(Log().find("initialized already"), std::string::npos);
    EXPECT_EQ(Log().substr(Log().find("start to update")),
              "start to update splash...\n"
              "Nand_UpdateSplash: size of \\usbdisk\\a.bmp = 100 bytes\n"
              "update->#\n" + kDone);
    ExpectContextEmpty();
}

}  // namespace
}  // namespace splash
