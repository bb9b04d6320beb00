// Nand_Init: the geometry lines, the prepared sector information, the status
// table of the reserved region, and what a failure leaves behind.
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "system/flash/FlashMedia.h"
#include "system/splash/SplashUpdate.h"

namespace splash {
namespace {

using splash::testing::EngineFixture;
using splash::testing::Geometry;
using Lines = std::vector<std::string>;

const std::string kGotInfo = "FMD_GetInfo: Get NandFlash Info successfully\r\n";

std::string GeometryLines(std::uint32_t sectorBytes, std::uint32_t sectors, const std::string& blockHex,
                          std::uint32_t blocks) {
    return "Nand_Init: NbBytePerSector = " + std::to_string(sectorBytes) +
           "\nNand_Init: NbSectorPerBlock = " + std::to_string(sectors) +
           "\nNand_Init: NbBytePerBlock = " + blockHex + "\nNand_Init: NbBlock = " +
           std::to_string(blocks) + "\n";
}

std::string StatusRequest(std::uint32_t sector) {
    return "KernelIoControl(0x1013e80, req{5," + std::to_string(sector) +
           ",0,0x10000000,0}, 20, null, 0, null) -> 1";
}

class NandInit : public EngineFixture {
protected:
    void TearDown() override {
        ReleaseNandBuffers(dialog);
        ReleaseFlashRoute(dialog);
        EngineFixture::TearDown();
    }
    std::vector<std::uint32_t> Table() {
        return std::vector<std::uint32_t>(nand().ReservedBlockStatus,
                                          nand().ReservedBlockStatus + nand().ReservedBlockCount);
    }
    // The blocks flagged as unread, in order.
    std::vector<std::uint32_t> Unread() {
        std::vector<std::uint32_t> blocks;
        for (std::uint32_t b = 0; b < nand().ReservedBlockCount; ++b) {
            if (nand().ReservedBlockUnread[b] != 0) blocks.push_back(b);
        }
        return blocks;
    }
};

TEST_F(NandInit, ReportsTheGeometryScansAndSucceeds) {
    EXPECT_EQ(Nand_Init(dialog), 1);
    EXPECT_EQ(Log(), kGotInfo + GeometryLines(2048, 64, "0x20000", 2048) +
                         "Nand_Init: 1024 reserved blocks with 0 bad blocks.\r\n");
    EXPECT_NE(nand().Initialized, FALSE);
    EXPECT_EQ(std::memcmp(&nand().NandFlashInfo, &platform.flash.geometry, sizeof(FlashInfo)), 0);
    // The cache, the block buffer, the sector information, the status table
    // and the unread flags, in that order.
    EXPECT_EQ(platform.LiveAllocationSizes(),
              (std::map<int, std::size_t>{{1, 16}, {2, 0x20000}, {3, 512}, {4, 4096}, {5, 1024}}));
    EXPECT_EQ(Unread(), std::vector<std::uint32_t>{});
}

TEST_F(NandInit, PreparedSectorInformationMarksReservedAndReadOnly) {
    ASSERT_EQ(Nand_Init(dialog), 1);
    std::vector<std::uint8_t> expected(512, 0xFF);
    for (std::size_t record = 0; record < 64; ++record) expected[record * 8 + 4] = 0xFC;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(nand().SectorInfoBuffer);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 512), expected);
}

TEST_F(NandInit, StatusOfEveryReservedBlockIsAskedInAscendingOrder) {
    ASSERT_EQ(Nand_Init(dialog), 1);
    Lines expected{"KernelIoControl(0x1013e80, req{4,0,0,0x10000000,0x10002000}, 20, null, 0, null) -> 1"};
    for (std::uint32_t block = 0; block < 1024; ++block) expected.push_back(StatusRequest(block * 64));
    EXPECT_EQ(platform.Requests(), expected);
}

struct BlockSize {
    const char* name;
    FlashInfo geometry;
    std::string geometryLines;
    std::uint32_t reservedBlocks;
};

void PrintTo(const BlockSize& c, std::ostream* out) { *out << c.name; }

class BlockSizes : public NandInit, public ::testing::WithParamInterface<BlockSize> {};

TEST_P(BlockSizes, ReservedBlockCountIsTheIntegerQuotient) {
    const BlockSize& c = GetParam();
    platform.flash.geometry = c.geometry;
    EXPECT_EQ(Nand_Init(dialog), 1);

    EXPECT_EQ(Log(), kGotInfo + c.geometryLines + "Nand_Init: " + std::to_string(c.reservedBlocks) +
                         " reserved blocks with 0 bad blocks.\r\n");
    EXPECT_EQ(nand().ReservedBlockCount, c.reservedBlocks);
    EXPECT_EQ(platform.Requests().size(), 1u + c.reservedBlocks);
    EXPECT_NE(nand().ReservedBlockStatus, nullptr) << "an empty table is no allocation failure";
    EXPECT_NE(nand().Initialized, FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    NandInit, BlockSizes,
    ::testing::Values(
        BlockSize{"Blocks128KiB", Geometry(0x20000), GeometryLines(2048, 64, "0x20000", 2048), 1024},
        BlockSize{"Blocks256KiB", Geometry(0x40000, 1024), GeometryLines(2048, 128, "0x40000", 1024), 512},
        BlockSize{"Blocks192KiB", Geometry(0x30000, 1000), GeometryLines(2048, 96, "0x30000", 1000), 682},
        BlockSize{"Blocks16KiBOfSmallSectors", Geometry(0x4000, 8192, 512),
                  GeometryLines(512, 32, "0x4000", 8192), 8192},
        BlockSize{"BlockOfTheWholeRegion", Geometry(0x8000000, 4, 4096),
                  GeometryLines(4096, 32768, "0x8000000", 4), 1},
        BlockSize{"BlockLargerThanTheRegion", Geometry(0x8020000, 2, 4096),
                  GeometryLines(4096, 32800, "0x8020000", 2), 0}),
    [](const ::testing::TestParamInfo<BlockSize>& info) { return std::string(info.param.name); });

TEST_F(NandInit, OnlyStatusTwoIsCountedAndBadBlocksAreListedInOrder) {
    platform.flash.status = {{1000, 2}, {3, 2}, {7, 6}, {9, 3}, {12, 1}, {20, 2}, {21, 0xFFFFFFFFu}, {22, 0}};
    platform.flash.statusFail = {500};  // unreadable counts as bad
    ASSERT_EQ(Nand_Init(dialog), 1);

    EXPECT_EQ(Log(), kGotInfo + GeometryLines(2048, 64, "0x20000", 2048) +
                         "Nand_Init: block[3] was marked as bad block.\r\n"
                         "Nand_Init: block[20] was marked as bad block.\r\n"
                         "Nand_Init: block[500] was marked as bad block.\r\n"
                         "Nand_Init: block[1000] was marked as bad block.\r\n"
                         "Nand_Init: 1024 reserved blocks with 4 bad blocks.\r\n");
    std::vector<std::uint32_t> expected(1024, 0);
    for (const auto& [block, word] : platform.flash.status) expected[block] = word;
    expected[500] = BLOCK_STATUS_BAD;
    EXPECT_EQ(Table(), expected);
    // Only the block whose request went unanswered is unread; a status word of
    // 2 is a mark the flash reported.
    EXPECT_EQ(Unread(), std::vector<std::uint32_t>{500});
}

TEST_F(NandInit, UnreadBlocksAreKeptOnTheDriverRouteToo) {
    platform.DisableKernelRoute();
    platform.flash.statusFail = {3, 17};
    platform.flash.status = {{4, 2}};
    ASSERT_EQ(Nand_Init(dialog), 1);
    EXPECT_EQ(Unread(), (std::vector<std::uint32_t>{3, 17}));
    EXPECT_EQ(Table()[3], BLOCK_STATUS_BAD);
    EXPECT_EQ(Table()[4], BLOCK_STATUS_BAD);
}

TEST_F(NandInit, BlocksPastTheEndOfASmallFlashAreStillAskedFor) {
    platform.flash.geometry.NbBlock = 1021;
    ASSERT_EQ(Nand_Init(dialog), 1);
    EXPECT_EQ(platform.Requests().size(), 1u + 1024u);
    const std::string log = Log();
    EXPECT_EQ(log.substr(log.find("Nand_Init: block[")),
              "Nand_Init: block[1021] was marked as bad block.\r\n"
              "Nand_Init: block[1022] was marked as bad block.\r\n"
              "Nand_Init: block[1023] was marked as bad block.\r\n"
              "Nand_Init: 1024 reserved blocks with 3 bad blocks.\r\n");
    // They do not exist: no request can be answered for them, and every reader takes them for bad.
    EXPECT_EQ(Unread(), std::vector<std::uint32_t>{});
}

TEST_F(NandInit, DriverRouteScansByBlockNumber) {
    platform.DisableKernelRoute();
    platform.flash.status = {{2, 2}};
    ASSERT_EQ(Nand_Init(dialog), 1);
    const Lines requests = platform.Requests();
    ASSERT_EQ(requests.size(), 1u + 1u + 1024u);
    EXPECT_EQ(requests[2], "DeviceIoControl(0x3000, 0x71fd4, u32{0}, 4, ptr, 4, null, null) -> 1");
    EXPECT_EQ(requests.back(), "DeviceIoControl(0x3000, 0x71fd4, u32{1023}, 4, ptr, 4, null, null) -> 1");
    EXPECT_EQ(Table()[2], BLOCK_STATUS_BAD);
}

TEST_F(NandInit, InitializedShortCutTouchesNothing) {
    ASSERT_EQ(Nand_Init(dialog), 1);
    const NandContext before = nand();
    ClearLog();
    platform.ClearCalls();
    platform.flash.geometry = Geometry(0x40000);

    EXPECT_EQ(Nand_Init(dialog), 1);
    EXPECT_EQ(Log(), "Nand_Init: initialized already.\n");
    EXPECT_EQ(platform.Calls(), Lines{});
    const NandContext& after = nand();
    EXPECT_EQ(std::memcmp(&after.NandFlashInfo, &before.NandFlashInfo, sizeof(FlashInfo)), 0);
    EXPECT_EQ(after.BlockDataBuffer, before.BlockDataBuffer);
    EXPECT_EQ(after.SectorInfoBuffer, before.SectorInfoBuffer);
    EXPECT_EQ(after.ReservedBlockStatus, before.ReservedBlockStatus);
    EXPECT_EQ(after.ReservedBlockCount, before.ReservedBlockCount);
    EXPECT_EQ(after.CachedFlashInfo, before.CachedFlashInfo);
    EXPECT_EQ(after.DriverHandle, before.DriverHandle);
    EXPECT_EQ(after.ScanStart, before.ScanStart);
    EXPECT_NE(after.Initialized, FALSE);
}

// The allocations of Nand_Init come after the geometry cache's, which is
// allocation 1.
struct AllocationFailure {
    const char* name;
    int failing;  // counting the cache's allocation as 1
    std::string ownLines;
    Lines releases;
};

void PrintTo(const AllocationFailure& c, std::ostream* out) { *out << c.name; }

class AllocationFailures : public NandInit, public ::testing::WithParamInterface<AllocationFailure> {};

TEST_P(AllocationFailures, ReleaseWhatCameBeforeAndLeaveTheRouteToTheRun) {
    const AllocationFailure& c = GetParam();
    platform.failAllocation = c.failing;
    EXPECT_EQ(Nand_Init(dialog), 0);

    EXPECT_EQ(Log(), kGotInfo + GeometryLines(2048, 64, "0x20000", 2048) + c.ownLines);
    EXPECT_EQ(platform.CallsNamed({"Release"}), c.releases);
    EXPECT_EQ(nand().BlockDataBuffer, nullptr);
    EXPECT_EQ(nand().SectorInfoBuffer, nullptr);
    EXPECT_EQ(nand().ReservedBlockStatus, nullptr);
    EXPECT_EQ(nand().ReservedBlockUnread, nullptr);
    EXPECT_EQ(nand().Initialized, FALSE);
    // Only the geometry cache is left, for the run's teardown.
    EXPECT_EQ(platform.LiveAllocationSizes(), (std::map<int, std::size_t>{{1, 16}}));
    EXPECT_NE(nand().CachedFlashInfo, nullptr);
    EXPECT_EQ(platform.Requests().size(), 1u) << "no status is asked for";
}

INSTANTIATE_TEST_SUITE_P(
    NandInit, AllocationFailures,
    ::testing::Values(
        AllocationFailure{"BlockDataBuffer", 2, "Nand_Init: allocate block data buffer failed!\r\n", {}},
        AllocationFailure{"SectorInfoBuffer", 3, "Nand_Init: allocate sectorinfo buffer failed!\r\n",
                          {"Release(#2)"}},
        AllocationFailure{"ReservedBlockStatus", 4,
                          "Nand_Init: allocate reserved block status buffer failed!\r\n",
                          {"Release(#2)", "Release(#3)"}},
        AllocationFailure{"ReservedBlockUnread", 5, "Nand_Init: allocate unread block table failed!\r\n",
                          {"Release(#2)", "Release(#3)", "Release(#4)"}}),
    [](const ::testing::TestParamInfo<AllocationFailure>& info) { return std::string(info.param.name); });

TEST_F(NandInit, FailedGetInfoWritesNoGeometryLine) {
    platform.DisableKernelRoute();
    platform.stores.clear();
    EXPECT_EQ(Nand_Init(dialog), 0);
    EXPECT_EQ(Log(),
              "OpenNandDriver: FindFirstStore failed\n"
              "FMD_GetInfo: No NandFlash Driver\r\n"
              "Nand_Init: can not get nandflash info!\n");
    EXPECT_EQ(nand().Initialized, FALSE);
    ExpectContextEmpty();
}

TEST_F(NandInit, FailedCacheAllocationWritesNoGeometryLine) {
    platform.failAllocation = 1;
    EXPECT_EQ(Nand_Init(dialog), 0);
    EXPECT_EQ(Log(),
              "FMD_GetInfo: allocate FlashInfo failed!\r\n"
              "Nand_Init: can not get nandflash info!\n");
    ExpectContextEmpty();
}

struct ZeroGeometry {
    const char* name;
    std::uint32_t blockBytes;
    std::uint16_t sectors;
    std::string lines;
};

void PrintTo(const ZeroGeometry& c, std::ostream* out) { *out << c.name; }

class ZeroGeometries : public NandInit, public ::testing::WithParamInterface<ZeroGeometry> {};

TEST_P(ZeroGeometries, AreRefusedAfterTheFourLines) {
    const ZeroGeometry& c = GetParam();
    platform.flash.geometry.NbBytePerBlock = c.blockBytes;
    platform.flash.geometry.NbSectorPerBlock = c.sectors;
    EXPECT_EQ(Nand_Init(dialog), 0);
    EXPECT_EQ(Log(), kGotInfo + c.lines + "Nand_Init: NbBytePerBlock and NbSectorPerBlock must not be 0!\n");
    EXPECT_EQ(platform.LiveAllocationSizes(), (std::map<int, std::size_t>{{1, 16}}));
    EXPECT_EQ(platform.Requests().size(), 1u);
    EXPECT_EQ(nand().Initialized, FALSE);
    EXPECT_EQ(nand().BlockDataBuffer, nullptr);
    EXPECT_EQ(nand().SectorInfoBuffer, nullptr);
    EXPECT_EQ(nand().ReservedBlockStatus, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    NandInit, ZeroGeometries,
    ::testing::Values(ZeroGeometry{"NoBytesPerBlock", 0, 64, GeometryLines(2048, 64, "0x0", 2048)},
                      ZeroGeometry{"NoSectorsPerBlock", 0x20000, 0, GeometryLines(2048, 0, "0x20000", 2048)},
                      ZeroGeometry{"Neither", 0, 0, GeometryLines(2048, 0, "0x0", 2048)}),
    [](const ::testing::TestParamInfo<ZeroGeometry>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splash
