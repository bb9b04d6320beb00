// The scripted platform's flash: its requests are read as the board reads
// them, a misuse is noted in `faults` without changing the answer, and the
// call is recorded exactly as sent.
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "system/protocol/IoControlCodes.h"

namespace splash {
namespace {

using splash::testing::FakePlatform;
using Lines = std::vector<std::string>;

TEST(FakePlatformFlash, AMisuseIsNotedAndTheBoardsAnswerGiven) {
    FakePlatform platform;
    platform.flash.status = {{3, 12}};
    // Left at 7 on purpose: the call still succeeds and overwrites it, and the stale value shows
    // up only as a fault.
    std::uint32_t word = 7;  // not cleared first
    const TargetAddress address = platform.MapTargetBuffer(&word, sizeof word);
    // The request names a sector, not a block: 3 * 64 = 192 is the first sector of block 3, whose
    // scripted status is 12.
    FlashRequest status{FLASH_OP_GET_BLOCK_STATUS, 3 * 64, 0, address, 0};
    EXPECT_EQ(platform.KernelIoControl(IOCTL_HAL_NAND_REQUEST, &status, sizeof status, nullptr, 0, nullptr), TRUE);
    EXPECT_EQ(word, 12u);

    // Block 1 begins at sector 64, so 65 lies inside it and the erase is refused.
    FlashRequest inside{FLASH_OP_ERASE_BLOCK, 65, 0, 0, 0};
    EXPECT_EQ(platform.KernelIoControl(IOCTL_HAL_NAND_REQUEST, &inside, sizeof inside, nullptr, 0, nullptr), FALSE);
    EXPECT_EQ(platform.GetLastError(), ERROR_INVALID_PARAMETER);
    platform.UnmapTargetBuffer(address);

    EXPECT_EQ(platform.faults, (Lines{"GET_BLOCK_STATUS: the status word held 7", "ERASE_BLOCK: sector 65 begins no block"}));
    // The status request is recorded with the mapped address 0x10000000, not the host pointer; 20
    // is the size of its five 32-bit fields.
    EXPECT_EQ(platform.Requests(), (Lines{"KernelIoControl(0x1013e80, req{5,192,0,0x10000000,0}, 20, null, 0, null) -> 1",
                                    "KernelIoControl(0x1013e80, req{3,65,0,0,0}, 20, null, 0, null) -> 0"}));
    EXPECT_EQ(platform.flash.erased, std::vector<std::uint32_t>{});
}

TEST(FakePlatformFlash, AnOpcodeTheKernelRouteDoesNotServeIsNotSupported) {
    FakePlatform platform;
    platform.kernelOpcodes = {FLASH_OP_GET_INFO};
    // Sector 64 does begin a block, so only the opcode can be the reason for the refusal.
    FlashRequest erase{FLASH_OP_ERASE_BLOCK, 64, 0, 0, 0};
    EXPECT_EQ(platform.KernelIoControl(IOCTL_HAL_NAND_REQUEST, &erase, sizeof erase, nullptr, 0, nullptr), FALSE);
    // 50 is ERROR_NOT_SUPPORTED, distinct from the invalid parameter a misplaced sector gives.
    EXPECT_EQ(platform.GetLastError(), 50u);
    EXPECT_EQ(platform.faults, Lines{});
    EXPECT_EQ(platform.flash.erased, std::vector<std::uint32_t>{});
}

}  // namespace
}  // namespace splash
