// A board held only while the program works on it: the dialog lets it go
// while it idles, and takes it again, read afresh, for each piece of work.
#include <gtest/gtest.h>

#include <optional>

#include "FileSizeLimit.h"
#include "support/BoardTestSupport.h"
#include "system/platform/TargetMapping.h"
#include "system/protocol/IoControlCodes.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/BoardPlatform.h"

namespace splash::board {
namespace {

using namespace testing;

constexpr DWORD kNotReady = 21;

class BoardHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_.flash = SmallGeometry();
        CreateBoard(board_, config_, false);
    }

    // What another program opening the board meets.
    std::string OtherProgram() {
        try {
            BoardPlatform::Open(board_);
        } catch (const BoardError& error) {
            return error.what();
        }
        return "opened";
    }

    // Programs the first sector of `block` through the kernel route.
    static bool WriteSector(BoardPlatform& platform, std::uint32_t block, std::uint8_t value) {
        const std::vector<std::uint8_t> data(kSectorBytes, value);
        const std::vector<std::uint8_t> info = {0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF};
        const TargetMapping dataAt(platform, data.data(), data.size());
        const TargetMapping infoAt(platform, info.data(), info.size());
        FlashRequest request{FLASH_OP_WRITE_SECTOR, block * kSectorsPerBlock, 1, dataAt.address(), infoAt.address()};
        return platform.KernelIoControl(IOCTL_HAL_NAND_REQUEST, &request, sizeof request, nullptr, 0, nullptr) != FALSE;
    }

    TempDir dir_;
    std::filesystem::path board_ = dir_ / "board";
    BoardConfig config_;
    ScopedEnv wait_{"SPLASH_BOARD_WAIT", "0"};
    const std::string busy_ = BusyBoard(board_, ThisProcessHolding(), false);
};

TEST_F(BoardHoldTest, ABoardHeldOnlyWhileWorkingIsFreeBetweenTheHolds) {
    const auto platform = BoardPlatform::Open(board_);
    platform->HoldOnlyWhileWorking();
    EXPECT_EQ(OtherProgram(), busy_);  // Open's own hold lasts until the first hold ends
    {
        const auto first = platform->Hold();
        EXPECT_TRUE(platform->held());
        EXPECT_EQ(OtherProgram(), busy_);
    }
    EXPECT_FALSE(platform->held());
    EXPECT_EQ(OtherProgram(), "opened");

    // Meanwhile nothing reaches the board.
    EXPECT_FALSE(WriteSector(*platform, 1, 0x11));
    EXPECT_EQ(platform->GetLastError(), kNotReady);
    STOREINFO info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(platform->FindFirstStore(&info), INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform->CreateFileW(u"\\usbdisk\\x.bmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, NULL_HANDLE),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform->GetLastError(), kNotReady);
    HKEY key = NULL_HKEY;
    EXPECT_EQ(platform->RegCreateKeyExW(HKEY_CURRENT_USER, u"A", 0, nullptr, 0, 0, nullptr, &key, nullptr),
              static_cast<LONG>(kNotReady));
    EXPECT_EQ(ReadAll(board_ / "nand.img"), std::vector<std::uint8_t>(kSmallImageBytes, 0xFF));

    {
        const auto again = platform->Hold();
        EXPECT_EQ(OtherProgram(), busy_);
        EXPECT_TRUE(WriteSector(*platform, 1, 0x11));
        const auto nested = platform->Hold();
    }
    EXPECT_EQ(OtherProgram(), "opened");
    EXPECT_EQ(ReadBytes(board_ / "nand.img", RawOffset(1, 0), 4), std::vector<std::uint8_t>(4, 0x11));
}

TEST_F(BoardHoldTest, AHoldReadsTheBoardAfreshAndWaitsForAnotherProgram) {
    const auto platform = BoardPlatform::Open(board_);
    platform->HoldOnlyWhileWorking();
    { const auto start = platform->Hold(); }

    // Another program works on the board meanwhile: the hold waits for it, and gives up.
    {
        const auto other = BoardPlatform::Open(board_);
        EXPECT_THROW(platform->Hold(), BoardError);
        EXPECT_FALSE(platform->held());
    }

    // The board is made anew while the dialog idles: another geometry, another image file,
    // another registry. The next hold works on the new board, not on the old image.
    WriteText(board_ / "registry.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Other]\n\"Kept\"=dword:00000007\n");
    BoardConfig larger = config_;
    larger.flash.blocks = 16;
    larger.kernel_route = true;
    CreateBoard(board_, larger, true);
    larger.image = "nand-1.img";
    {
        const auto held = platform->Hold();
        EXPECT_EQ(platform->config(), larger);
        EXPECT_TRUE(WriteSector(*platform, 12, 0x22));
        HKEY key = NULL_HKEY;
        ASSERT_EQ(platform->RegCreateKeyExW(HKEY_CURRENT_USER, u"Mine", 0, nullptr, 0, 0, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD one = 1;
        ASSERT_EQ(platform->RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
                  ERROR_SUCCESS);
        ASSERT_EQ(platform->RegCloseKey(key), ERROR_SUCCESS);
    }
    EXPECT_EQ(ReadBytes(board_ / "nand-1.img", RawOffset(12, 0), 4), std::vector<std::uint8_t>(4, 0x22));
    EXPECT_EQ(ReadText(board_ / "registry.reg"), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Other]\n\"Kept\"=dword:00000007\n\n"
                                                 "[HKEY_CURRENT_USER\\Mine]\n\"V\"=dword:00000001\n");

    // A board gone meanwhile is said so, and nothing is held.
    std::filesystem::remove(board_ / "board.json");
    EXPECT_THROW(platform->Hold(), BoardError);
    EXPECT_FALSE(platform->held());
}

// Opened not held, a board another program holds is no reason to wait: the
// first hold waits, telling its own notice, and ends when the waiter gives up.
TEST_F(BoardHoldTest, ABoardOpenedNotHeldIsWaitedForByItsFirstHold) {
    std::optional<std::unique_ptr<BoardPlatform>> other(BoardPlatform::Open(board_));
    std::vector<std::string> opened;
    const auto platform = BoardPlatform::OpenNotHeld(board_, [&](const std::string& n) { opened.push_back(n); });
    EXPECT_FALSE(platform->held());
    EXPECT_EQ(platform->config(), config_);

    std::vector<std::string> told;
    int asked = 0;
    {
        const ScopedEnv wait{"SPLASH_BOARD_WAIT", "3600"};
        EXPECT_THROW(platform->Hold({[&](const std::string& n) { told.push_back(n); }, [&] { return ++asked < 2; }}),
                     BoardError);
    }
    EXPECT_EQ(told, std::vector<std::string>{WaitingForBoard(board_, ThisProcessHolding(), "3600 s")});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(opened, std::vector<std::string>{});
    EXPECT_FALSE(platform->held());

    // Freed while the hold waits: the hold has the board, and lets it go again.
    {
        const ScopedEnv wait{"SPLASH_BOARD_WAIT", "3600"};
        const auto held = platform->Hold({{}, [&] {
                                              other.reset();
                                              return true;
                                          }});
        EXPECT_TRUE(platform->held());
    }
    EXPECT_FALSE(platform->held());
    EXPECT_EQ(OtherProgram(), "opened");
}

TEST_F(BoardHoldTest, WithoutHoldingOnlyWhileWorkingTheBoardStaysHeld) {
    const auto platform = BoardPlatform::Open(board_);
    { const auto work = platform->Hold(); }
    EXPECT_TRUE(platform->held());
    EXPECT_EQ(OtherProgram(), busy_);
    EXPECT_TRUE(WriteSector(*platform, 2, 0x33));
}

TEST_F(BoardHoldTest, WorkLeftOpenKeepsTheBoard) {
    const auto platform = BoardPlatform::Open(board_);
    platform->HoldOnlyWhileWorking();
    HANDLE device = INVALID_HANDLE_VALUE;
    {
        const auto work = platform->Hold();
        device = platform->CreateFileW(u"DSK1:", 0, 0, nullptr, OPEN_EXISTING, 0, NULL_HANDLE);
        ASSERT_NE(device, INVALID_HANDLE_VALUE);
    }
    EXPECT_TRUE(platform->held());
    EXPECT_EQ(OtherProgram(), busy_);
    EXPECT_TRUE(platform->CloseHandle(device));
    { const auto work = platform->Hold(); }
    EXPECT_FALSE(platform->held());
}

// A write the host refuses takes the flash away for the rest of the hold, the
// flash comes back with the board read afresh, and HostFailed still tells of
// the failure, so that the program's exit code can.
TEST_F(BoardHoldTest, AHostFailureOutlivesTheHoldItHappenedIn) {
    SPLASH_SKIP_ON_WINDOWS(splash::testing::kNoFileSizeLimit);
    std::vector<std::string> notices;
    const auto platform =
        BoardPlatform::Open(board_, [&notices](const std::string& line) { notices.push_back(line); });
    platform->HoldOnlyWhileWorking();
    {
        const auto work = platform->Hold();
        {
            const splash::testing::FileSizeLimit limit(0);
            EXPECT_FALSE(WriteSector(*platform, 2, 0x33));
        }
        EXPECT_TRUE(platform->HostFailed());
        EXPECT_FALSE(WriteSector(*platform, 3, 0x33));
    }
    EXPECT_EQ(notices, (std::vector<std::string>{"cannot write " + os::PathText(board_ / "nand.img") +
                                                 ": File too large"}));
    EXPECT_EQ(ReadAll(board_ / "nand.img"), std::vector<std::uint8_t>(kSmallImageBytes, 0xFF));
    {
        const auto work = platform->Hold();
        EXPECT_TRUE(WriteSector(*platform, 3, 0x33));
    }
    EXPECT_TRUE(platform->HostFailed());
}

}  // namespace
}  // namespace splash::board
