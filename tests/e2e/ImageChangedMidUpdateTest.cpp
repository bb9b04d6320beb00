// splash-update while a process that takes no lock changes the board's flash
// image under it: another image renamed over nand.img, the name removed, the
// file cut short. The write gate holds the program right after one of its
// writes of the image while the change is made, so it lands there whatever
// the scheduling. The update must end failed, as on a failure of the host:
// the reason on stderr naming the image, the system's failure line, exit 1,
// and not one write more, neither to the board's old file nor to what now
// stands at its name.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "harness/KilledProgram.h"
#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/TestBoard.h"

namespace splash::testing {
namespace {

// Sixteen writes of the image, an erase and a program for each block.
constexpr std::uint32_t kPiecesOfThePicture = 8;
// Held after the header block's erase and two blocks more, erased and programmed.
constexpr int kHeldAtWrite = 5;

struct ImageChange {
    const char* name;
    // Done to `image` while the program is held; `backup` is the image as it was before the update.
    std::function<void(const std::filesystem::path& image, const std::filesystem::path& backup)> make;
    // What the program says of it, after "the flash image IMAGE".
    const char* told;
};

void PrintTo(const ImageChange& change, std::ostream* out) { *out << change.name; }

std::vector<std::uint8_t> WholeFile(const std::filesystem::path& file) {
    const std::string text = ReadText(file);
    return {text.begin(), text.end()};
}

class ImageChangedMidUpdate : public ::testing::TestWithParam<ImageChange> {
protected:
    void SetUp() override {
        old_ = MakePicture(kPiecesOfThePicture * kBlock - 300, 1);
        board_.PutFile("logo.bmp", old_);
        ASSERT_EQ(Update(board_, {"\\usbdisk\\logo.bmp"}).exitCode, 0);
        new_ = MakePicture(kPiecesOfThePicture * kBlock - 300, 2);
        board_.PutFile("logo.bmp", new_);
        std::filesystem::copy_file(board_.image(), backup_);
        // The board's own file, reachable by a second name once its first leads elsewhere or nowhere.
        std::filesystem::create_hard_link(board_.image(), kept_);
    }

    TestBoard board_{{64, 64, 2048, 64}, ""};
    std::filesystem::path backup_ = board_.dir() / "backup.img";
    std::filesystem::path kept_ = board_.dir() / "kept.img";
    std::filesystem::path errors_ = board_.dir() / "stderr.txt";
    std::vector<std::uint8_t> old_;
    std::vector<std::uint8_t> new_;
};

TEST_P(ImageChangedMidUpdate, EndsTheUpdateFailedWithNothingMoreWritten) {
    const std::filesystem::path image = board_.image();
    std::vector<std::uint8_t> keptAtChange;
    std::optional<std::vector<std::uint8_t>> namedAtChange;
    Interruption change;
    change.errorsTo = errors_;
    change.act = [&] {
        GetParam().make(image, backup_);
        keptAtChange = WholeFile(kept_);
        if (std::filesystem::exists(image)) namedAtChange = WholeFile(image);
    };
    const KilledRun run = RunAndInterruptAfterWrites(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"},
                                                     {{"SPLASH_BOARD", board_.boardEnv()}}, image, kHeldAtWrite,
                                                     change);

    ASSERT_TRUE(run.interrupted) << "the update ended before the image was changed";
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(ReadText(errors_), "splash-update: the flash image " + ProgramPath(image) + GetParam().told + "\n");
    EXPECT_TRUE(run.out.ends_with("splash upadte failed!\n")) << run.out;
    EXPECT_EQ(run.out.find("Update is done"), std::string::npos) << run.out;
    EXPECT_TRUE(WholeFile(kept_) == keptAtChange) << "the board's file was written after it stopped being the board's";
    if (namedAtChange) {
        EXPECT_TRUE(WholeFile(image) == *namedAtChange) << "the file now at the image's name was written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ImageChanges, ImageChangedMidUpdate,
    ::testing::Values(
        ImageChange{"RenamedOver",
                    [](const auto& image, const auto& backup) { std::filesystem::rename(backup, image); },
                    " was replaced by another file while the board was in use"},
        ImageChange{"Removed", [](const auto& image, const auto&) { std::filesystem::remove(image); },
                    " was removed while the board was in use"},
        ImageChange{"CutShort",
                    [](const auto& image, const auto&) {
                        std::filesystem::resize_file(image, std::filesystem::file_size(image) / 2);
                    },
                    " was cut to 4325376 bytes while the board was in use; the board's flash needs 8650752"}),
    [](const ::testing::TestParamInfo<ImageChange>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splash::testing
