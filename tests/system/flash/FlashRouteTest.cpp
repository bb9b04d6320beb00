// FMD_GetInfo: the kernel route first, then the driver of the store "NANDFS";
// the geometry cache; the way back to no route.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "system/flash/FlashMedia.h"
#include "system/protocol/IoControlCodes.h"

namespace splash {
namespace {

using splash::testing::EngineFixture;
using splash::testing::FakeStore;
using Lines = std::vector<std::string>;

const std::string kKernelGeometry =
    "KernelIoControl(0x1013e80, req{4,0,0,0x10000000,0x10002000}, 20, null, 0, null)";
const std::string kDriverGeometry = "DeviceIoControl(0x3000, 0x71fd0, null, 0, ptr, 16, null, null)";
const char kGotInfo[] = "FMD_GetInfo: Get NandFlash Info successfully\r\n";

bool SameGeometry(const FlashInfo& a, const FlashInfo& b) {
    return std::memcmp(&a, &b, sizeof(FlashInfo)) == 0;
}

class FlashRoute : public EngineFixture {};

TEST_F(FlashRoute, KernelRouteAnswersTheGeometryWithoutAStoreSearch) {
    FlashInfo info{};
    EXPECT_NE(FMD_GetInfo(dialog, &info), 0);

    EXPECT_EQ(platform.FlashTraffic(), Lines{kKernelGeometry + " -> 1"});
    EXPECT_EQ(platform.CallsNamed({"Allocate"}), Lines{"Allocate(16) -> #1"});
    EXPECT_EQ(Log(), kGotInfo);
    EXPECT_TRUE(SameGeometry(info, platform.flash.geometry));
    ASSERT_NE(nand().CachedFlashInfo, nullptr);
    EXPECT_TRUE(SameGeometry(*nand().CachedFlashInfo, platform.flash.geometry));
    EXPECT_EQ(nand().DriverHandle, NULL_HANDLE);
}

TEST_F(FlashRoute, DriverRouteWhenTheKernelRequestIsNotServed) {
    platform.DisableKernelRoute();
    FlashInfo info{};
    EXPECT_NE(FMD_GetInfo(dialog, &info), 0);

    EXPECT_EQ(platform.FlashTraffic(), (Lines{
                                     kKernelGeometry + " -> 0",
                                     "FindFirstStore({cbSize 240}) -> 0x1000",
                                     "FindNextStore(0x1000, {cbSize 240}) -> 1",
                                     "OpenStore(DSK1:) -> 0x2000",
                                     "CloseHandle(0x2000) -> 1",
                                     "CloseHandle(0x1000) -> 1",
                                     "CreateFileW(DSK1:, 0xc0000000, 0x3, null, 3, 0x10000000, null) -> 0x3000",
                                     kDriverGeometry + " -> 1",
                                 }));
    EXPECT_EQ(Log(),
              "OpenNandDriver: device name of store NANDFS is DSK1:\n"
              "OpenNandDriver: Open device file DSK1: 0x3000\n"
              "FMD_GetInfo: Get NandFlash Info successfully\r\n");
    EXPECT_TRUE(SameGeometry(info, platform.flash.geometry));
    EXPECT_EQ(nand().DriverHandle, HANDLE{0x3000});
    EXPECT_EQ(platform.OpenHandles(), Lines{"device DSK1: 0x3000"});

    ReleaseFlashRoute(dialog);
    ExpectContextEmpty();
}

// The store search when the kernel route is not there.
struct StoreSearch {
    const char* name;
    std::vector<FakeStore> stores;
    bool findFirstFails;
    Lines traffic;  // after the kernel request
    std::string log;
};

void PrintTo(const StoreSearch& c, std::ostream* out) { *out << c.name; }

class StoreSearchVariants : public EngineFixture, public ::testing::WithParamInterface<StoreSearch> {};

TEST_P(StoreSearchVariants, FindOnlyAStoreNamedExactlyNANDFS) {
    const StoreSearch& c = GetParam();
    platform.DisableKernelRoute();
    platform.stores = c.stores;
    platform.findFirstStoreFails = c.findFirstFails;
    platform.nandDevice = u"DSK3:";

    const BOOL found = FMD_GetInfo(dialog, nullptr);

    Lines traffic = platform.FlashTraffic();
    ASSERT_FALSE(traffic.empty());
    EXPECT_EQ(traffic.front(), kKernelGeometry + " -> 0");
    traffic.erase(traffic.begin());
    EXPECT_EQ(traffic, c.traffic);
    EXPECT_EQ(Log(), c.log);
    if (found) {
        EXPECT_EQ(nand().DriverHandle, HANDLE{0x3000});
        ReleaseFlashRoute(dialog);
    }
    ExpectContextEmpty();
}

const char kNoDriver[] = "FMD_GetInfo: No NandFlash Driver\r\n";
const std::string kNotFound = std::string("OpenNandDriver: can not find NANDFS\n") + kNoDriver;

INSTANTIATE_TEST_SUITE_P(
    FlashRoute, StoreSearchVariants,
    ::testing::Values(
        StoreSearch{"NoStoreAtAll", {}, false, {"FindFirstStore({cbSize 240}) -> INVALID"},
                    std::string("OpenNandDriver: FindFirstStore failed\n") + kNoDriver},
        StoreSearch{"FindFirstStoreFails", {{u"NANDFS", u"DSK3:"}}, true,
                    {"FindFirstStore({cbSize 240}) -> INVALID"},
                    std::string("OpenNandDriver: FindFirstStore failed\n") + kNoDriver},
        StoreSearch{"LowerCaseName", {{u"nandfs", u"DSK3:"}}, false,
                    {"FindFirstStore({cbSize 240}) -> 0x1000", "FindNextStore(0x1000, {cbSize 240}) -> 0",
                     "CloseHandle(0x1000) -> 1"},
                    kNotFound},
        StoreSearch{"LongerName", {{u"USBDISK", u"DSK2:"}, {u"NANDFS2", u"DSK3:"}}, false,
                    {"FindFirstStore({cbSize 240}) -> 0x1000", "FindNextStore(0x1000, {cbSize 240}) -> 1",
                     "FindNextStore(0x1000, {cbSize 240}) -> 0", "CloseHandle(0x1000) -> 1"},
                    kNotFound},
        StoreSearch{"ShorterName", {{u"NAND", u"DSK3:"}}, false,
                    {"FindFirstStore({cbSize 240}) -> 0x1000", "FindNextStore(0x1000, {cbSize 240}) -> 0",
                     "CloseHandle(0x1000) -> 1"},
                    kNotFound},
        StoreSearch{"FirstOfTwoNANDFSIsUsed",
                    {{u"USBDISK", u"DSK2:"}, {u"NANDFS", u"DSK3:"}, {u"NANDFS", u"DSK1:"}}, false,
                    {"FindFirstStore({cbSize 240}) -> 0x1000",
                     "FindNextStore(0x1000, {cbSize 240}) -> 1", "OpenStore(DSK3:) -> 0x2000",
                     "CloseHandle(0x2000) -> 1", "CloseHandle(0x1000) -> 1",
                     "CreateFileW(DSK3:, 0xc0000000, 0x3, null, 3, 0x10000000, null) -> 0x3000",
                     kDriverGeometry + " -> 1"},
                    std::string("OpenNandDriver: device name of store NANDFS is DSK3:\n"
                                "OpenNandDriver: Open device file DSK3: 0x3000\n") +
                        kGotInfo}),
    [](const ::testing::TestParamInfo<StoreSearch>& info) { return std::string(info.param.name); });

TEST_F(FlashRoute, OpenStoreFailureClosesTheSearch) {
    platform.DisableKernelRoute();
    platform.openStoreFails = {u"DSK1:"};
    EXPECT_EQ(FMD_GetInfo(dialog, nullptr), 0);

    EXPECT_EQ(platform.FlashTraffic(), (Lines{
                                     kKernelGeometry + " -> 0",
                                     "FindFirstStore({cbSize 240}) -> 0x1000",
                                     "FindNextStore(0x1000, {cbSize 240}) -> 1",
                                     "OpenStore(DSK1:) -> INVALID",
                                     "CloseHandle(0x1000) -> 1",
                                 }));
    EXPECT_EQ(Log(),
              "OpenNandDriver: device name of store NANDFS is DSK1:\n"
              "OpenNandDriver: OpenStore DSK1: failed!\n"
              "FMD_GetInfo: No NandFlash Driver\r\n");
    ExpectContextEmpty();
}

TEST_F(FlashRoute, CreateFileFailureAfterStoreAndSearchAreClosed) {
    platform.DisableKernelRoute();
    platform.createFileFails = {{u"DSK1:", ERROR_ACCESS_DENIED}};
    EXPECT_EQ(FMD_GetInfo(dialog, nullptr), 0);

    EXPECT_EQ(platform.FlashTraffic(), (Lines{
                                     kKernelGeometry + " -> 0",
                                     "FindFirstStore({cbSize 240}) -> 0x1000",
                                     "FindNextStore(0x1000, {cbSize 240}) -> 1",
                                     "OpenStore(DSK1:) -> 0x2000",
                                     "CloseHandle(0x2000) -> 1",
                                     "CloseHandle(0x1000) -> 1",
                                     "CreateFileW(DSK1:, 0xc0000000, 0x3, null, 3, 0x10000000, null) -> INVALID",
                                 }));
    // The device name ends in a colon of its own.
    EXPECT_EQ(Log(),
              "OpenNandDriver: device name of store NANDFS is DSK1:\n"
              "OpenNandDriver: Open device file DSK1:: failed!\n"
              "FMD_GetInfo: No NandFlash Driver\r\n");
    ExpectContextEmpty();
}

TEST_F(FlashRoute, FailedDriverGeometryLogsTheErrorCodeAndClosesTheDriver) {
    platform.DisableKernelRoute();
    platform.driverFailures = {{IOCTL_NAND_GET_INFO, 1117}};
    EXPECT_EQ(FMD_GetInfo(dialog, nullptr), 0);

    const Lines traffic = platform.FlashTraffic();
    ASSERT_GE(traffic.size(), 4u);
    EXPECT_EQ(Lines(traffic.end() - 4, traffic.end()),
              (Lines{"CreateFileW(DSK1:, 0xc0000000, 0x3, null, 3, 0x10000000, null) -> 0x3000",
                     kDriverGeometry + " -> 0", "GetLastError() -> 1117", "CloseHandle(0x3000) -> 1"}));
    EXPECT_EQ(Log(),
              "OpenNandDriver: device name of store NANDFS is DSK1:\n"
              "OpenNandDriver: Open device file DSK1: 0x3000\n"
              "FMD_GetInfo: Get NandFlash Info Failed 1117\r\n");
    ExpectContextEmpty();
}

TEST_F(FlashRoute, FailedAllocationOfTheCacheSendsNothing) {
    platform.failAllocation = 1;
    EXPECT_EQ(FMD_GetInfo(dialog, nullptr), 0);
    EXPECT_EQ(platform.FlashTraffic(), Lines{});
    EXPECT_EQ(Log(), "FMD_GetInfo: allocate FlashInfo failed!\r\n");
    ExpectContextEmpty();
}

TEST_F(FlashRoute, SecondGetInfoIsAnsweredFromTheCacheSilently) {
    ASSERT_NE(FMD_GetInfo(dialog, nullptr), 0);  // fills the cache only
    EXPECT_EQ(Log(), kGotInfo);
    const FlashInfo first = platform.flash.geometry;
    platform.flash.geometry.NbBlock = 4096;  // what the flash would say now is not asked for
    ClearLog();
    platform.ClearCalls();

    FlashInfo copy{};
    EXPECT_NE(FMD_GetInfo(dialog, &copy), 0);
    EXPECT_EQ(platform.Calls(), Lines{});
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(SameGeometry(copy, first));
    ReleaseFlashRoute(dialog);
}

TEST_F(FlashRoute, ReleaseClosesTheDriverAndTheNextOperationResolvesAfresh) {
    platform.DisableKernelRoute();
    ASSERT_NE(FMD_GetInfo(dialog, nullptr), 0);
    platform.ClearCalls();

    ReleaseFlashRoute(dialog);
    EXPECT_EQ(platform.FlashTraffic(), Lines{"CloseHandle(0x3000) -> 1"});
    EXPECT_EQ(platform.CallsNamed({"Release"}), Lines{"Release(#1)"});
    ExpectContextEmpty();

    // The kernel route is back: it is asked first again, and now it answers.
    platform.kernelOpcodes = {FLASH_OP_GET_INFO, FLASH_OP_GET_BLOCK_STATUS, FLASH_OP_ERASE_BLOCK,
                        FLASH_OP_WRITE_SECTOR};
    platform.ClearCalls();
    ClearLog();
    EXPECT_NE(FMD_EraseBlock(dialog, 5), 0);
    EXPECT_EQ(platform.FlashTraffic(),
              (Lines{kKernelGeometry + " -> 1",
                     "KernelIoControl(0x1013e80, req{3,320,0,0,0}, 20, null, 0, null) -> 1"}));
    EXPECT_EQ(Log(), kGotInfo);
    EXPECT_EQ(nand().DriverHandle, NULL_HANDLE);
    ReleaseFlashRoute(dialog);
    ExpectContextEmpty();
}

TEST_F(FlashRoute, ReleasedDriverRouteIsSearchedForAgainFromTheKernelRequest) {
    platform.DisableKernelRoute();
    ASSERT_NE(FMD_GetInfo(dialog, nullptr), 0);
    const Lines firstResolution = platform.FlashTraffic();
    ReleaseFlashRoute(dialog);
    platform.ClearCalls();

    ASSERT_NE(FMD_GetInfo(dialog, nullptr), 0);
    // The same steps, with the next handles the platform gives out.
    EXPECT_EQ(platform.FlashTraffic(), (Lines{
                                     kKernelGeometry + " -> 0",
                                     "FindFirstStore({cbSize 240}) -> 0x1001",
                                     "FindNextStore(0x1001, {cbSize 240}) -> 1",
                                     "OpenStore(DSK1:) -> 0x2001",
                                     "CloseHandle(0x2001) -> 1",
                                     "CloseHandle(0x1001) -> 1",
                                     "CreateFileW(DSK1:, 0xc0000000, 0x3, null, 3, 0x10000000, null) -> 0x3001",
                                     "DeviceIoControl(0x3001, 0x71fd0, null, 0, ptr, 16, null, null) -> 1",
                                 }));
    EXPECT_EQ(firstResolution.size(), 8u);
    ReleaseFlashRoute(dialog);
    ExpectContextEmpty();
}

}  // namespace
}  // namespace splash
