// Status, erase and write: how each is addressed on each route, and what each
// answers when the flash layer does not serve it.
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "system/flash/FlashMedia.h"

namespace splash {
namespace {

using splash::testing::EngineFixture;
using Lines = std::vector<std::string>;

enum class Route { Kernel, Driver };

void PrintTo(Route route, std::ostream* out) { *out << (route == Route::Kernel ? "kernel route" : "driver route"); }

std::string RouteName(const ::testing::TestParamInfo<Route>& info) {
    return info.param == Route::Kernel ? "Kernel" : "Driver";
}

// A route resolved, its geometry cached, the log and the calls of the
// resolution forgotten.
class OnRoute : public EngineFixture, public ::testing::WithParamInterface<Route> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (GetParam() == Route::Driver) platform.DisableKernelRoute();
        ASSERT_NE(FMD_GetInfo(dialog, nullptr), 0);
        ClearLog();
        platform.ClearCalls();
    }
    void TearDown() override {
        ReleaseFlashRoute(dialog);
        ExpectContextEmpty();
        EngineFixture::TearDown();
    }
    bool Kernel() const { return GetParam() == Route::Kernel; }
};

// Block 5 of a 64-sector geometry: its first sector, 320, on the kernel
// route; the block number itself on the driver route.
TEST_P(OnRoute, StatusOfBlock5) {
    platform.flash.status = {{5, 6}};
    EXPECT_EQ(FMD_GetBlockStatus(dialog, 5), 6u);
    EXPECT_EQ(platform.FlashTraffic(),
              Lines{Kernel() ? "KernelIoControl(0x1013e80, req{5,320,0,0x10000000,0}, 20, null, 0, null) -> 1"
                             : "DeviceIoControl(0x3000, 0x71fd4, u32{5}, 4, ptr, 4, null, null) -> 1"});
    EXPECT_EQ(Log(), "");
}

TEST_P(OnRoute, EraseOfBlock5) {
    EXPECT_NE(FMD_EraseBlock(dialog, 5), 0);
    EXPECT_EQ(platform.FlashTraffic(),
              Lines{Kernel() ? "KernelIoControl(0x1013e80, req{3,320,0,0,0}, 20, null, 0, null) -> 1"
                             : "DeviceIoControl(0x3000, 0x71fdc, u32{5}, 4, null, 0, null, null) -> 1"});
    EXPECT_EQ(platform.flash.erased, std::vector<std::uint32_t>{5});
    EXPECT_EQ(Log(), "");
}

TEST_P(OnRoute, FailedEraseAnswersZeroSilentlyAndKeepsTheRoute) {
    platform.flash.eraseFail = {5};
    EXPECT_EQ(FMD_EraseBlock(dialog, 5), 0);
    EXPECT_EQ(platform.Requests().size(), 1u);
    EXPECT_EQ(Log(), "");
    EXPECT_NE(nand().CachedFlashInfo, nullptr);
    EXPECT_EQ(nand().DriverHandle, Kernel() ? NULL_HANDLE : HANDLE{0x3000});
}

TEST_P(OnRoute, StatusWordsPassThroughUnchanged) {
    for (const std::uint32_t word : {0u, 2u, 6u, 0xFFFFFFFFu}) {
        platform.flash.status = {{7, word}};
        EXPECT_EQ(FMD_GetBlockStatus(dialog, 7), word);
    }
    EXPECT_EQ(Log(), "");
}

TEST_P(OnRoute, ServedFlagTellsAnAnswerFromAnUnservedRequest) {
    platform.flash.status = {{7, BLOCK_STATUS_BAD}, {8, 6}};
    platform.flash.statusFail = {9};
    BOOL served = 7;
    EXPECT_EQ(FMD_GetBlockStatus(dialog, 7, &served), BLOCK_STATUS_BAD);
    EXPECT_EQ(served, TRUE);
    EXPECT_EQ(FMD_GetBlockStatus(dialog, 8, &served), 6u);
    EXPECT_EQ(served, TRUE);
    EXPECT_EQ(FMD_GetBlockStatus(dialog, 9, &served), BLOCK_STATUS_BAD);
    EXPECT_EQ(served, FALSE);
}

TEST_P(OnRoute, FailedStatusRequestAnswersBadSilentlyWithoutTheOtherRoute) {
    platform.flash.status = {{7, 0}};
    platform.flash.statusFail = {7};
    EXPECT_EQ(FMD_GetBlockStatus(dialog, 7), BLOCK_STATUS_BAD);
    EXPECT_EQ(platform.Requests().size(), 1u);
    EXPECT_EQ(platform.Requests().front().rfind(Kernel() ? "KernelIoControl" : "DeviceIoControl", 0), 0u);
    EXPECT_EQ(Log(), "");
}

TEST_P(OnRoute, WriteWithNullDataCarriesSectorInformationOnly) {
    SectorInfo mark;
    std::memset(&mark, 0xFF, sizeof(mark));
    mark.BadBlock = 0;
    EXPECT_NE(FMD_WriteSector(dialog, 320, nullptr, &mark, 1), 0);

    const std::string words = "req{2,320,1,0,0x10000000}";
    EXPECT_EQ(platform.FlashTraffic(),
              Lines{Kernel() ? "KernelIoControl(0x1013e80, " + words + ", 20, null, 0, null) -> 1"
                             : "DeviceIoControl(0x3000, 0x71fe0, " + words + ", 20, null, 0, null, null) -> 1"});
    ASSERT_EQ(platform.flash.writes.size(), 1u);
    EXPECT_FALSE(platform.flash.writes[0].withData);
    EXPECT_EQ(platform.flash.writes[0].info,
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(platform.flash.SectorData(320), std::vector<std::uint8_t>(2048, 0xFF));
}

TEST_P(OnRoute, WriteOfAWholeBlockSendsItsDataAndEveryRecordInOneRequest) {
    std::vector<std::uint8_t> data = splash::testing::Pattern(64 * 2048);
    std::vector<SectorInfo> info(64);
    for (std::size_t i = 0; i < info.size(); ++i) info[i] = {0xFFFFFFFFu, 0xFC, 0xFF, static_cast<std::uint16_t>(i)};
    EXPECT_NE(FMD_WriteSector(dialog, 320, data.data(), info.data(), 64), 0);

    // The data buffer takes 0x20000 bytes and a guard page after it.
    const std::string words = "req{2,320,64,0x10000000,0x10021000}";
    EXPECT_EQ(platform.Requests(),
              Lines{Kernel() ? "KernelIoControl(0x1013e80, " + words + ", 20, null, 0, null) -> 1"
                             : "DeviceIoControl(0x3000, 0x71fe0, " + words + ", 20, null, 0, null, null) -> 1"});
    EXPECT_EQ(platform.flash.BlockData(5), data);
    for (std::uint32_t i = 0; i < 64; ++i) {
        const auto bytes = platform.flash.SectorInfoBytes(320 + i);
        EXPECT_EQ(std::memcmp(bytes.data(), &info[i], 8), 0) << "sector " << 320 + i;
    }
}

TEST_P(OnRoute, FailedWriteAnswersZeroSilently) {
    platform.flash.writeFail = {5};
    SectorInfo info{};
    EXPECT_EQ(FMD_WriteSector(dialog, 320, nullptr, &info, 1), 0);
    EXPECT_EQ(platform.Requests().size(), 1u);
    EXPECT_EQ(platform.flash.writes.size(), 0u);
    EXPECT_EQ(Log(), "");
}

INSTANTIATE_TEST_SUITE_P(FlashBlockOperations, OnRoute,
                         ::testing::Values(Route::Kernel, Route::Driver), RouteName);

// Without a geometry no request of the operation itself goes out.
class WithoutGeometry : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        platform.DisableKernelRoute();
        platform.stores.clear();
    }
    void ExpectOnlyTheGeometryAttempt(const std::string& ownLine) {
        EXPECT_EQ(platform.Requests(),
                  Lines{"KernelIoControl(0x1013e80, req{4,0,0,0x10000000,0x10002000}, 20, null, 0, null) -> 0"});
        EXPECT_EQ(Log(), "OpenNandDriver: FindFirstStore failed\n"
                         "FMD_GetInfo: No NandFlash Driver\r\n" + ownLine);
        ExpectContextEmpty();
    }
};

TEST_F(WithoutGeometry, StatusAnswersBadAndNotServed) {
    BOOL served = TRUE;
    EXPECT_EQ(FMD_GetBlockStatus(dialog, 5, &served), BLOCK_STATUS_BAD);
    EXPECT_EQ(served, FALSE);
    ExpectOnlyTheGeometryAttempt("FMD_GetBlockStatus: can not get nandflash info!\r\n");
}

TEST_F(WithoutGeometry, EraseAnswersZero) {
    EXPECT_EQ(FMD_EraseBlock(dialog, 5), 0);
    ExpectOnlyTheGeometryAttempt("FMD_EraseBlock: can not get nandflash info!\r\n");
}

TEST_F(WithoutGeometry, WriteAnswersZero) {
    SectorInfo info{};
    EXPECT_EQ(FMD_WriteSector(dialog, 320, nullptr, &info, 1), 0);
    ExpectOnlyTheGeometryAttempt("FMD_WriteSector: can not get nandflash info!\r\n");
}

class FlashOperations : public EngineFixture {};

TEST_F(FlashOperations, OpcodeTheKernelRouteRefusesIsNotTriedOnTheDriver) {
    platform.kernelOpcodes = {FLASH_OP_GET_INFO, FLASH_OP_GET_BLOCK_STATUS};
    EXPECT_EQ(FMD_EraseBlock(dialog, 2), 0);
    EXPECT_EQ(platform.FlashTraffic(),
              (Lines{"KernelIoControl(0x1013e80, req{4,0,0,0x10000000,0x10002000}, 20, null, 0, null) -> 1",
                     "KernelIoControl(0x1013e80, req{3,128,0,0,0}, 20, null, 0, null) -> 0"}));
    EXPECT_EQ(Log(), "FMD_GetInfo: Get NandFlash Info successfully\r\n");
    EXPECT_EQ(nand().DriverHandle, NULL_HANDLE);
    ReleaseFlashRoute(dialog);
}

TEST_F(FlashOperations, BlockOperationWithoutAPriorGetInfoResolvesTheRouteFirst) {
    EXPECT_EQ(FMD_GetBlockStatus(dialog, 1), 0u);
    EXPECT_EQ(platform.Requests(),
              (Lines{"KernelIoControl(0x1013e80, req{4,0,0,0x10000000,0x10002000}, 20, null, 0, null) -> 1",
                     "KernelIoControl(0x1013e80, req{5,64,0,0x10000000,0}, 20, null, 0, null) -> 1"}));
    EXPECT_EQ(Log(), "FMD_GetInfo: Get NandFlash Info successfully\r\n");
    ReleaseFlashRoute(dialog);
}

}  // namespace
}  // namespace splash
