// The board's platform is given its flash: every flash request goes to it,
// and the board's holds take it and let go of it, whatever flash it is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/BoardTestSupport.h"
#include "system/platform/TargetMapping.h"
#include "system/protocol/IoControlCodes.h"
#include "targets/board/BoardFlash.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/BoardPlatform.h"

namespace splash::board {
namespace {

using namespace testing;

// A flash that answers from the geometry it was held with and writes down
// what the platform asked of it.
class RecordingFlash final : public BoardFlash {
public:
    // The log is held by reference and belongs to the fixture, so it outlives the platform, which
    // owns this flash and ends with the test body.
    explicit RecordingFlash(std::vector<std::string>& asked) : asked_(asked) {}

    // Clears `gone`, so a flash lost during one hold serves again in the next. The notice and
    // waiting callbacks go unused, as nothing here competes for the flash.
    void Hold(const BoardConfig& config, const NoticeCallback&, const KeepWaiting&) override {
        geometry_ = config.flash;
        gone = false;
        asked_.push_back("hold");
    }
    // Leaves `gone` alone and logs its own word, which lets a test tell a board that was merely
    // checked from one that was held.
    void Check(const BoardConfig& config) override {
        geometry_ = config.flash;
        asked_.push_back("check");
    }
    void Release() override { asked_.push_back("release"); }
    // The answer is a plain yes; what counts is the log entry, which shows that the platform asks
    // this before it passes an erase on.
    bool StillTheBoards() override {
        asked_.push_back("still the board's?");
        return true;
    }
    bool Gone() const override { return gone; }

    // Answers from the geometry of the latest Hold or Check, so a right block count proves that
    // the platform handed over its own config.
    FlashInfo GetInfo() const override {
        return FlashInfo{geometry_.flash_type, geometry_.blocks, geometry_.DataBlockBytes(),
                         static_cast<std::uint16_t>(geometry_.sectors_per_block),
                         static_cast<std::uint16_t>(geometry_.sector_bytes)};
    }
    // The tests send only erases, so block status, sector writes and reads just answer that they
    // have nothing.
    std::optional<std::uint32_t> BlockStatus(std::uint32_t) const override { return std::nullopt; }
    bool EraseBlock(std::uint32_t block) override {
        asked_.push_back("erase " + std::to_string(block));
        return true;
    }
    bool WriteSectors(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>,
                      std::span<const std::uint8_t>) override {
        return false;
    }
    std::optional<std::vector<std::uint8_t>> ReadBlockData(std::uint32_t) const override { return std::nullopt; }
    std::optional<SectorInfo> ReadSectorInfo(std::uint32_t, std::uint32_t) const override { return std::nullopt; }

    // Public so that a test can lose the flash in the middle of a hold by setting it through
    // `flash_`.
    bool gone = false;

private:
    std::vector<std::string>& asked_;
    FlashGeometry geometry_;
};

class BoardFlashTest : public ::testing::Test {
protected:
    void SetUp() override {
        BoardConfig config;
        config.flash = SmallGeometry();
        CreateBoard(board_, config, false);
    }

    std::unique_ptr<BoardPlatform> Open() {
        auto flash = std::make_unique<RecordingFlash>(asked_);
        // The raw pointer is taken before the move. Ownership passes to the platform but the
        // object stays where it is, so `flash_` is good for as long as the platform lives.
        flash_ = flash.get();
        return BoardPlatform::Open(board_, {}, std::move(flash));
    }

    static bool Erase(BoardPlatform& platform, std::uint32_t block) {
        // The request names a sector, not a block: block 3 goes out as 3 * kSectorsPerBlock, and
        // the log's "erase 3" shows that the platform turned it back into a block.
        FlashRequest request{FLASH_OP_ERASE_BLOCK, block * kSectorsPerBlock, 0, 0, 0};
        return platform.KernelIoControl(IOCTL_HAL_NAND_REQUEST, &request, sizeof request, nullptr, 0, nullptr) != FALSE;
    }

    TempDir dir_;
    // Built from `dir_`, so it must stay declared after it.
    std::filesystem::path board_ = dir_ / "board";
    std::vector<std::string> asked_;
    RecordingFlash* flash_ = nullptr;
};

TEST_F(BoardFlashTest, RequestsAndHoldsGoToTheFlashTheBoardIsGiven) {
    const auto platform = Open();
    platform->HoldOnlyWhileWorking();
    EXPECT_TRUE(Erase(*platform, 3));
    { const auto hold = platform->Hold(); }  // Open's own hold ends with it
    EXPECT_FALSE(Erase(*platform, 3));       // not held: the flash is not asked
    {
        const auto hold = platform->Hold();
        EXPECT_TRUE(Erase(*platform, 5));
    }
    // The first Hold() adds no second "hold", because Open's hold is still running; its end writes
    // the first "release". The refused erase of block 3 leaves no entry, and the second Hold()
    // starts a new round.
    EXPECT_EQ(asked_, (std::vector<std::string>{"hold", "still the board's?", "erase 3", "release", "hold",
                                                "still the board's?", "erase 5", "release"}));
    EXPECT_EQ(platform->flash().GetInfo().NbBlock, kBlocks);
}

TEST_F(BoardFlashTest, AFlashGoneIsTheHostsFailureUntilTheProgramEnds) {
    const auto platform = Open();
    platform->HoldOnlyWhileWorking();
    EXPECT_FALSE(platform->HostFailed());
    flash_->gone = true;
    EXPECT_TRUE(platform->HostFailed());
    { const auto hold = platform->Hold(); }
    // Held afresh, the flash serves again, and the exit code still tells of the failure.
    const auto hold = platform->Hold();
    // The empty hold above ended Open's own hold, so this one really reached the flash's Hold,
    // which cleared the flag. HostFailed therefore cannot rest on the flash's present state alone.
    EXPECT_FALSE(flash_->gone);
    EXPECT_TRUE(platform->HostFailed());
}

TEST_F(BoardFlashTest, ABoardOpenedNotHeldOnlyChecksItsFlash) {
    auto flash = std::make_unique<RecordingFlash>(asked_);
    const auto platform = BoardPlatform::OpenNotHeld(board_, {}, std::move(flash));
    EXPECT_EQ(asked_, std::vector<std::string>{"check"});
    { const auto hold = platform->Hold(); }
    // HoldOnlyWhileWorking was not called: a board opened this way is let go at the end of its
    // hold without it.
    EXPECT_EQ(asked_, (std::vector<std::string>{"check", "hold", "release"}));
}

}  // namespace
}  // namespace splash::board
