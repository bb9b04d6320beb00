#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "support/BoardTestSupport.h"
#include "system/protocol/IoControlCodes.h"
#include "targets/FlashServer.h"
#include "targets/board/SimulatedNand.h"

namespace splash::board {
namespace {

using namespace testing;

enum class Route { Kernel, Driver };

std::string RouteName(const ::testing::TestParamInfo<Route>& info) {
    return info.param == Route::Kernel ? "Kernel" : "Driver";
}

class FlashServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        NandImage::Create(file_, SmallGeometry());
        Reopen({});
    }
    void Reopen(FaultConfig faults) {
        server_.reset();
        nand_ = std::make_unique<SimulatedNand>(NandImage::Open(file_, SmallGeometry()), std::move(faults));
        server_ = std::make_unique<targets::FlashServer>(*nand_, addresses_);
    }
    TargetAddress Map(const void* buffer, std::size_t bytes) { return addresses_.Map(buffer, bytes); }
    std::vector<std::uint8_t> Image() const { return ReadAll(file_); }

    targets::FlashReply Kernel(const FlashRequest& request) {
        return server_->Kernel(IOCTL_HAL_NAND_REQUEST, &request, sizeof request, nullptr, 0);
    }

    targets::FlashReply Status(Route route, std::uint32_t block, std::uint32_t& status) {
        if (route == Route::Driver) {
            return server_->Driver(IOCTL_NAND_GET_BLOCK_STATUS, &block, 4, &status, 4);
        }
        const TargetAddress word = Map(&status, sizeof status);
        const targets::FlashReply reply = Kernel({FLASH_OP_GET_BLOCK_STATUS, block * kSectorsPerBlock, 0, word, 0});
        addresses_.Unmap(word);
        return reply;
    }
    targets::FlashReply Erase(Route route, std::uint32_t block) {
        if (route == Route::Driver) return server_->Driver(IOCTL_NAND_ERASE_BLOCK, &block, 4, nullptr, 0);
        return Kernel({FLASH_OP_ERASE_BLOCK, block * kSectorsPerBlock, 0, 0, 0});
    }
    targets::FlashReply Write(Route route, const FlashRequest& request) {
        if (route == Route::Driver) {
            return server_->Driver(IOCTL_NAND_WRITE_SECTOR, &request, sizeof request, nullptr, 0);
        }
        return Kernel(request);
    }

    TempDir dir_;
    std::filesystem::path file_ = dir_ / "nand.img";
    targets::TargetAddressSpace addresses_;
    std::unique_ptr<SimulatedNand> nand_;
    std::unique_ptr<targets::FlashServer> server_;
};

class BothRoutesTest : public FlashServerTest, public ::testing::WithParamInterface<Route> {};

INSTANTIATE_TEST_SUITE_P(Routes, BothRoutesTest, ::testing::Values(Route::Kernel, Route::Driver), RouteName);

TEST_P(BothRoutesTest, StatusIsTheFlashsWord) {
    WriteBytes(file_, RawOffset(5, 0) + kSectorBytes, {0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF});
    WriteBytes(file_, RawOffset(6, 0) + kSectorBytes, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF});
    const std::pair<std::uint32_t, std::uint32_t> expected[] = {{4, 0}, {5, 12}, {6, 2}};
    for (const auto& [block, word] : expected) {
        std::uint32_t status = 0xDEADBEEF;
        const targets::FlashReply reply = Status(GetParam(), block, status);
        EXPECT_TRUE(reply.served) << block;
        EXPECT_EQ(status, word) << block;
    }
}

TEST_P(BothRoutesTest, StatusOutOfRangeOrListedIsNotServedAndLeavesTheWord) {
    Reopen({.status_fail = {3}});
    for (const std::uint32_t block : {3u, kBlocks}) {
        std::uint32_t status = 0xDEADBEEF;
        EXPECT_FALSE(Status(GetParam(), block, status).served) << block;
        EXPECT_EQ(status, 0xDEADBEEFu) << block;
    }
}

TEST_P(BothRoutesTest, EraseClearsExactlyTheBlock) {
    const std::vector<std::uint8_t> written = Pattern(kSmallImageBytes, 5);
    WriteBytes(file_, 0, written);
    ASSERT_TRUE(Erase(GetParam(), 6).served);
    std::vector<std::uint8_t> expected = written;
    std::fill(expected.begin() + RawOffset(6, 0), expected.begin() + RawOffset(7, 0), 0xFF);
    EXPECT_EQ(Image(), expected);
}

TEST_P(BothRoutesTest, EraseListedOrOutOfRangeChangesNothing) {
    WriteBytes(file_, 0, Pattern(kSmallImageBytes, 5));
    Reopen({.erase_fail = {2}});
    const std::vector<std::uint8_t> before = Image();
    EXPECT_FALSE(Erase(GetParam(), 2).served);
    EXPECT_FALSE(Erase(GetParam(), kBlocks).served);
    EXPECT_EQ(Image(), before);
}

TEST_P(BothRoutesTest, WritePutsEveryByteWhereTheLayoutSays) {
    const std::vector<std::uint8_t> data = Pattern(kSectorsPerBlock * kSectorBytes, 0x11, 7);
    std::vector<std::uint8_t> info;
    for (std::uint32_t s = 0; s < kSectorsPerBlock; ++s) {
        info.insert(info.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF});
    }
    const FlashRequest request{FLASH_OP_WRITE_SECTOR, 3 * kSectorsPerBlock, kSectorsPerBlock,
                               Map(data.data(), data.size()), Map(info.data(), info.size())};
    const std::vector<std::uint8_t> before = Image();
    ASSERT_TRUE(Write(GetParam(), request).served);

    std::vector<std::uint8_t> expected = before;
    for (std::uint32_t s = 0; s < kSectorsPerBlock; ++s) {
        const std::uint64_t at = std::uint64_t{3} * 4 * 528 + std::uint64_t{s} * 528;  // block 3, sector s
        std::copy(data.begin() + s * 512, data.begin() + (s + 1) * 512, expected.begin() + at);
        std::copy(info.begin() + s * 8, info.begin() + (s + 1) * 8, expected.begin() + at + 512);
    }
    EXPECT_EQ(Image(), expected);
}

TEST_P(BothRoutesTest, WriteWithoutDataProgramsTheSectorInfoAlone) {
    const std::vector<std::uint8_t> info = {0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF};
    const FlashRequest request{FLASH_OP_WRITE_SECTOR, 2 * kSectorsPerBlock, 1, 0, Map(info.data(), info.size())};
    ASSERT_TRUE(Write(GetParam(), request).served);
    std::vector<std::uint8_t> expected(kSmallImageBytes, 0xFF);
    expected[RawOffset(2, 0) + kSectorBytes + 4] = 0xFC;
    EXPECT_EQ(Image(), expected);
}

TEST_P(BothRoutesTest, WriteToAListedBlockChangesNothing) {
    Reopen({.write_fail = {3}});
    const std::vector<std::uint8_t> data(kSectorBytes, 0);
    const std::vector<std::uint8_t> info(8, 0);
    const FlashRequest request{FLASH_OP_WRITE_SECTOR, 3 * kSectorsPerBlock, 1, Map(data.data(), data.size()),
                               Map(info.data(), info.size())};
    const targets::FlashReply reply = Write(GetParam(), request);
    EXPECT_FALSE(reply.served);
    EXPECT_EQ(reply.error, ERROR_WRITE_FAULT);
    EXPECT_EQ(Image(), std::vector<std::uint8_t>(kSmallImageBytes, 0xFF));
}

// Buffers that do not hold what the request says: none may be touched, none read past.
TEST_P(BothRoutesTest, WriteBuffersAreCheckedBeforeAnyByteMoves) {
    const std::uint32_t sectors = 2;
    std::vector<std::uint8_t> data(sectors * kSectorBytes + 1, 0x00);
    std::vector<std::uint8_t> info(sectors * 8 + 1, 0x00);
    struct Case {
        const char* what;
        TargetAddress dataAddress;
        TargetAddress infoAddress;
    };
    const TargetAddress wholeInfo = Map(info.data(), sectors * 8);
    const Case cases[] = {
        {"data one byte short", Map(data.data(), sectors * kSectorBytes - 1), wholeInfo},
        {"data address one past its start", Map(data.data(), sectors * kSectorBytes) + 1, wholeInfo},
        {"data never mapped", 0x0BAD0000u, wholeInfo},
        {"sector info one byte short", Map(data.data(), sectors * kSectorBytes), Map(info.data(), sectors * 8 - 1)},
        {"sector info address one past its start", Map(data.data(), sectors * kSectorBytes),
         Map(info.data(), sectors * 8) + 1},
        {"sector info missing", Map(data.data(), sectors * kSectorBytes), 0},
    };
    for (const Case& c : cases) {
        const targets::FlashReply reply = Write(GetParam(), {FLASH_OP_WRITE_SECTOR, 4, sectors, c.dataAddress, c.infoAddress});
        EXPECT_FALSE(reply.served) << c.what;
        EXPECT_EQ(reply.error, ERROR_INVALID_PARAMETER) << c.what;
    }
    EXPECT_EQ(Image(), std::vector<std::uint8_t>(kSmallImageBytes, 0xFF));
}

TEST_P(BothRoutesTest, WriteOfSectorsPastTheEndIsRefused) {
    const std::vector<std::uint8_t> info(16, 0);
    const FlashRequest request{FLASH_OP_WRITE_SECTOR, kBlocks * kSectorsPerBlock - 1, 2, 0,
                               Map(info.data(), info.size())};
    EXPECT_FALSE(Write(GetParam(), request).served);
    EXPECT_EQ(Image(), std::vector<std::uint8_t>(kSmallImageBytes, 0xFF));
}

// ---- the kernel route ----

TEST_F(FlashServerTest, KernelGeometryFillsSixteenBytes) {
    std::array<std::uint8_t, 17> info;
    info.fill(0xEE);
    const std::uint32_t size = 16;
    const FlashRequest request{FLASH_OP_GET_INFO, 0, 0, Map(info.data(), 16), Map(&size, sizeof size)};
    ASSERT_TRUE(Kernel(request).served);
    const std::array<std::uint8_t, 17> expected = {2, 0, 0, 0,  8, 0, 0, 0,  0x00, 0x08, 0, 0,
                                                   4, 0,        0, 2,        0xEE};
    EXPECT_EQ(info, expected);
}

TEST_F(FlashServerTest, KernelGeometryRefusesABufferTooSmall) {
    std::array<std::uint8_t, 16> info;
    info.fill(0xEE);
    const std::uint32_t small = 15;
    const std::uint32_t enough = 16;
    const FlashRequest cases[] = {
        {FLASH_OP_GET_INFO, 0, 0, Map(info.data(), 16), Map(&small, 4)},      // the size word says 15
        {FLASH_OP_GET_INFO, 0, 0, Map(info.data(), 15), Map(&enough, 4)},     // 15 bytes mapped
        {FLASH_OP_GET_INFO, 0, 0, Map(info.data(), 16), 0},                   // no size word
        {FLASH_OP_GET_INFO, 0, 0, Map(info.data(), 16), Map(&enough, 3)},     // a size word cut short
    };
    for (const FlashRequest& request : cases) {
        const targets::FlashReply reply = Kernel(request);
        EXPECT_FALSE(reply.served);
        EXPECT_EQ(reply.error, ERROR_INVALID_PARAMETER);
    }
    std::array<std::uint8_t, 16> untouched;
    untouched.fill(0xEE);
    EXPECT_EQ(info, untouched);
}

TEST_F(FlashServerTest, KernelBlockRequestsNameTheBlocksFirstSector) {
    std::uint32_t status = 0xDEADBEEF;
    const TargetAddress word = Map(&status, 4);
    EXPECT_FALSE(Kernel({FLASH_OP_GET_BLOCK_STATUS, 5, 0, word, 0}).served);  // inside block 1
    EXPECT_EQ(status, 0xDEADBEEFu);
    EXPECT_FALSE(Kernel({FLASH_OP_GET_BLOCK_STATUS, 4, 0, Map(&status, 3), 0}).served);
    EXPECT_FALSE(Kernel({FLASH_OP_GET_BLOCK_STATUS, 4, 0, 0, 0}).served);
    EXPECT_EQ(status, 0xDEADBEEFu);

    WriteBytes(file_, RawOffset(1, 0), Pattern(kRawBlock, 1));
    const std::vector<std::uint8_t> before = Image();
    EXPECT_FALSE(Kernel({FLASH_OP_ERASE_BLOCK, 5, 0, 0, 0}).served);
    EXPECT_EQ(Image(), before);
    EXPECT_TRUE(Kernel({FLASH_OP_ERASE_BLOCK, 4, 0, 0, 0}).served);
    EXPECT_EQ(ReadBytes(file_, RawOffset(1, 0), kRawBlock), std::vector<std::uint8_t>(kRawBlock, 0xFF));
}

TEST_F(FlashServerTest, KernelRefusesAnythingButOneWholeRequestRecord) {
    const FlashRequest erase{FLASH_OP_ERASE_BLOCK, 0, 0, 0, 0};
    WriteBytes(file_, 0, Pattern(kRawBlock, 1));
    const std::vector<std::uint8_t> before = Image();
    const std::array<std::uint8_t, 21> longer{};
    const struct {
        const char* what;
        DWORD code;
        const void* in;
        DWORD inSize;
    } cases[] = {
        {"19 bytes", IOCTL_HAL_NAND_REQUEST, &erase, 19},
        {"21 bytes", IOCTL_HAL_NAND_REQUEST, longer.data(), 21},
        {"no input", IOCTL_HAL_NAND_REQUEST, nullptr, 20},
        {"another code", IOCTL_HAL_NAND_REQUEST + 4, &erase, 20},
        {"a driver code", IOCTL_NAND_ERASE_BLOCK, &erase, 20},
    };
    for (const auto& c : cases) {
        const targets::FlashReply reply = server_->Kernel(c.code, c.in, c.inSize, nullptr, 0);
        EXPECT_FALSE(reply.served) << c.what;
        EXPECT_EQ(reply.error, ERROR_INVALID_PARAMETER) << c.what;
    }
    for (const std::uint32_t opcode : {0u, 1u, 6u}) {
        EXPECT_EQ(Kernel({opcode, 0, 0, 0, 0}).error, ERROR_INVALID_PARAMETER) << opcode;
    }
    EXPECT_EQ(Image(), before);
}

// ---- the driver route ----

TEST_F(FlashServerTest, DriverGeometryFillsSixteenBytes) {
    std::array<std::uint8_t, 16> info;
    info.fill(0xEE);
    const targets::FlashReply reply = server_->Driver(IOCTL_NAND_GET_INFO, nullptr, 0, info.data(), 16);
    ASSERT_TRUE(reply.served);
    EXPECT_EQ(reply.bytesReturned, 16u);
    const std::array<std::uint8_t, 16> expected = {2, 0, 0, 0, 8, 0, 0, 0, 0x00, 0x08, 0, 0, 4, 0, 0, 2};
    EXPECT_EQ(info, expected);

    info.fill(0xEE);
    EXPECT_EQ(server_->Driver(IOCTL_NAND_GET_INFO, nullptr, 0, info.data(), 15).error, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(server_->Driver(IOCTL_NAND_GET_INFO, nullptr, 0, nullptr, 16).error, ERROR_INVALID_PARAMETER);
    std::array<std::uint8_t, 16> untouched;
    untouched.fill(0xEE);
    EXPECT_EQ(info, untouched);
}

TEST_F(FlashServerTest, DriverRefusesBuffersOfTheWrongSize) {
    WriteBytes(file_, 0, Pattern(kRawBlock, 1));
    const std::vector<std::uint8_t> before = Image();
    std::uint32_t block = 0;
    std::uint32_t status = 0xDEADBEEF;
    const FlashRequest write{FLASH_OP_WRITE_SECTOR, 0, 0, 0, 0};
    const FlashRequest notAWrite{FLASH_OP_ERASE_BLOCK, 0, 0, 0, 0};
    const struct {
        const char* what;
        DWORD code;
        const void* in;
        DWORD inSize;
        void* out;
        DWORD outSize;
    } cases[] = {
        {"status with 3 input bytes", IOCTL_NAND_GET_BLOCK_STATUS, &block, 3, &status, 4},
        {"status with 5 input bytes", IOCTL_NAND_GET_BLOCK_STATUS, &block, 5, &status, 4},
        {"status with 3 output bytes", IOCTL_NAND_GET_BLOCK_STATUS, &block, 4, &status, 3},
        {"status with no output", IOCTL_NAND_GET_BLOCK_STATUS, &block, 4, nullptr, 4},
        {"erase with 3 input bytes", IOCTL_NAND_ERASE_BLOCK, &block, 3, nullptr, 0},
        {"erase with no input", IOCTL_NAND_ERASE_BLOCK, nullptr, 4, nullptr, 0},
        {"write with 19 input bytes", IOCTL_NAND_WRITE_SECTOR, &write, 19, nullptr, 0},
        {"write of another opcode", IOCTL_NAND_WRITE_SECTOR, &notAWrite, 20, nullptr, 0},
        {"the kernel's code", IOCTL_HAL_NAND_REQUEST, &notAWrite, 20, nullptr, 0},
        {"an unknown code", IOCTL_NAND_GET_INFO + 8, &block, 4, nullptr, 0},
    };
    for (const auto& c : cases) {
        const targets::FlashReply reply = server_->Driver(c.code, c.in, c.inSize, c.out, c.outSize);
        EXPECT_FALSE(reply.served) << c.what;
        EXPECT_EQ(reply.error, ERROR_INVALID_PARAMETER) << c.what;
    }
    EXPECT_EQ(status, 0xDEADBEEFu);
    EXPECT_EQ(Image(), before);
}

}  // namespace
}  // namespace splash::board
