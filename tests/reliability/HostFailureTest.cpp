// The host refusing a write of nand.img under an update, at each write of the
// update in turn, run in-process through the real system. The board's own
// hook before every flash change puts a file size limit below the splash in
// place, so that the image's next write fails (EFBIG) as a failing disk's
// would; once the failure is told the host works again, so any later write
// the board let through would land. The system sees a failed request only:
// every run must still end failed, with nothing written after the failure,
// no block marked bad for it, and the boot loader showing the old picture or
// none.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>

#include "BootLoaderReader.h"
#include "FileSizeLimit.h"
#include "HostTestSupport.h"
#include "front/cli/RunExitCode.h"
#include "model/CaseCheck.h"
#include "model/InProcessUpdate.h"
#include "targets/board/BoardPlatform.h"

namespace splash::reliability {
namespace {

constexpr std::uint32_t kFactoryBad = 18;
constexpr std::uint32_t kEraseFails = 19;
constexpr std::uint32_t kSplashStart = 16;

void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A flash change request of the update, in the order the writer sends them.
struct Change {
    enum Kind { Erase, ChipRefusedErase, Mark, Write } kind;
    std::uint32_t block;
};

// The new picture's five pieces: 16 (the header, erased first, written last),
// 17, then 18 is factory bad, 19 fails its erase and gets the bad mark, 20,
// 21, 22. The header block's program may take more than one request: every
// request from the 12th on programs block 16.
Change ChangeAt(std::size_t request) {
    static const Change kChanges[] = {
        {Change::Erase, 16}, {Change::Erase, 17}, {Change::Write, 17},           {Change::ChipRefusedErase, 19},
        {Change::Mark, 19},  {Change::Erase, 20}, {Change::Write, 20},           {Change::Erase, 21},
        {Change::Write, 21}, {Change::Erase, 22}, {Change::Write, 22},
    };
    return request <= std::size(kChanges) ? kChanges[request - 1] : Change{Change::Write, kSplashStart};
}

std::string Line(const std::string& text) { return "Nand_UpdateSplash: " + text + "\n"; }
std::string Block(std::uint32_t block) { return "block[" + std::to_string(block) + "]"; }

// What the writer logs after "update->" when the host fails the first write
// at or after change request `failing`: its progress up to there, then the
// failure as the system sees it (a block that would not erase, whose bad
// mark does not take either; a write that fails).
std::string WriterLogFailingAt(std::size_t failing) {
    std::string log;
    for (std::size_t request = 1;; ++request) {
        const Change change = ChangeAt(request);
        const bool failsNow = request >= failing;
        switch (change.kind) {
            case Change::Erase:
                if (failsNow) return log + Line("erase " + Block(change.block) + " failed!") +
                                     Line("mark " + Block(change.block) + " as bad failed!");
                break;
            case Change::ChipRefusedErase:
                log += Line("erase " + Block(change.block) + " failed!");
                break;  // the chip's refusal writes nothing: the host fails at the mark
            case Change::Mark:
                if (failsNow) return log + Line("mark " + Block(change.block) + " as bad failed!");
                break;
            case Change::Write:
                if (failsNow) return log + Line("write " + Block(change.block) + " failed!");
                if (change.block != kSplashStart) log += "#";
                break;
        }
    }
}

class HostFailure : public ::testing::Test {
protected:
    void SetUp() override {
        BoardCase boardCase;
        boardCase.config.flash = {2, 32, 64, 2048, 64};
        boardCase.config.faults.erase_fail = {kEraseFails};
        boardCase.factoryBad = {{kFactoryBad, 0x00}};
        LayDownBoard(boardCase, board_);
        geometry_ = boardCase.Geometry();

        // An old picture of two pieces, in blocks 16 and 17.
        WriteFile(board_ / "usbdisk" / "logo.bmp", old_);
        const UpdateRun first = RunUpdateInProcess(board_, u"\\usbdisk\\logo.bmp");
        ASSERT_EQ(first.exitCode, 0) << first.console;
        oldImage_ = testing::ReadWholeFile(image_);
        WriteFile(board_ / "usbdisk" / "logo.bmp", new_);
    }

    // What the boot loader shows: "old", "none", "new" or "torn".
    std::string Shown() const {
        const testing::BootLoaderReading reading = testing::ReadSplashAsBootLoader(image_, geometry_, new_.size());
        if (reading.picture.size() < 2 || reading.picture[0] != 'B' || reading.picture[1] != 'M') return "none";
        if (reading.picture == new_) return "new";
        if (testing::ReadSplashAsBootLoader(image_, geometry_, old_.size()).picture == old_) return "old";
        return "torn";
    }

    std::set<std::uint32_t> BadBlocks() const {
        const std::vector<bool> bad = testing::BootLoaderBadBlocks(image_, geometry_);
        std::set<std::uint32_t> blocks;
        for (std::uint32_t block = 0; block < geometry_.blocks; ++block) {
            if (bad[block]) blocks.insert(block);
        }
        return blocks;
    }

    TempDirectory dir_;
    std::filesystem::path board_ = dir_.path() / "board";
    std::filesystem::path image_ = board_ / "nand.img";
    testing::TestGeometry geometry_;
    const std::vector<std::uint8_t> old_ = testing::MakePicture(2 * 128 * 1024 - 100, 1);
    const std::vector<std::uint8_t> new_ = testing::MakePicture(4 * 128 * 1024 + 1000, 2);
    std::vector<std::uint8_t> oldImage_;
};

TEST_F(HostFailure, EveryWriteOfAnUpdateFailedInTurnEndsTheRunAndWritesNothingAfterIt) {
    SPLASH_SKIP_ON_WINDOWS(splash::testing::kNoFileSizeLimit);
    // The update as it goes when the host never fails: its requests counted.
    std::size_t requests = 0;
    const UpdateRun whole = RunUpdateInProcess(
        board_, u"\\usbdisk\\logo.bmp",
        {{}, [&requests](board::BoardPlatform& board) { board.CallBeforeFlashChanges([&requests] { ++requests; }); }});
    ASSERT_EQ(whole.exitCode, 0) << whole.console;
    ASSERT_EQ(Shown(), "new");
    ASSERT_GE(requests, 12u);
    const std::string prefix = whole.console.substr(0, whole.console.find("update->") + 8);

    // Below the splash start, so that the console and the registry are written as ever.
    const std::uint64_t limitBytes = kSplashStart * geometry_.rawBlockBytes();
    for (std::size_t failing = 1; failing <= requests; ++failing) {
        SCOPED_TRACE("the host fails from change request " + std::to_string(failing) + " of " +
                     std::to_string(requests) + " on");
        WriteFile(image_, oldImage_);
        std::optional<splash::testing::FileSizeLimit> limit;
        std::vector<std::string> notices;
        std::vector<std::uint8_t> atFailure;
        std::size_t request = 0;
        const UpdateRun run = RunUpdateInProcess(
            board_, u"\\usbdisk\\logo.bmp",
            {[&](const std::string& line) {
                 limit.reset();
                 notices.push_back(line);
                 atFailure = testing::ReadWholeFile(image_);
             },
             [&](board::BoardPlatform& board) {
                 board.CallBeforeFlashChanges([&] {
                     if (++request == failing) limit.emplace(limitBytes);
                 });
             }});
        limit.reset();

        EXPECT_EQ(notices, (std::vector<std::string>{"cannot write " + image_.string() + ": File too large"}));
        // Up to the writer's start the console is as ever; what follows is checked alone.
        ASSERT_TRUE(run.console.starts_with(prefix)) << "the run did not get as far as writing";
        EXPECT_EQ(run.console.substr(prefix.size()), WriterLogFailingAt(failing) + "splash upadte failed!\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.hostFailed);
        EXPECT_EQ(cli::RunExitCode(run.exitCode, run.hostFailed), 1);
        EXPECT_TRUE(testing::ReadWholeFile(image_) == atFailure) << "the image changed after the host failed";
        const std::set<std::uint32_t> bad = BadBlocks();
        EXPECT_TRUE(bad == std::set<std::uint32_t>{kFactoryBad} ||
                    bad == (std::set<std::uint32_t>{kFactoryBad, kEraseFails}))
            << "a block the fault lists do not name came to look bad";
        EXPECT_EQ(Shown(), failing == 1 ? "old" : "none");
    }
}

}  // namespace
}  // namespace splash::reliability
