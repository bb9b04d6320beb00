// What the program hands either dialog window on a real board: after an
// update, the notes the headless run gives on stderr, in the same words; a
// board another program holds, waited for as the window asks.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FreshDirectory.h"
#include "front/cli/CommandLineHints.h"
#include "front/cli/DialogRun.h"
#include "os/HostFile.h"
#include "targets/board/BoardError.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/BoardPlatform.h"

namespace splash::cli {
namespace {

namespace fs = std::filesystem;

constexpr char kOpenFailed[] =
    "start to update splash...\nNand_UpdateSplash: Open device file \\usbdisk\\lgoo.bmp failed!\n"
    "splash upadte failed!\n";

class DialogRunTest : public ::testing::Test {
protected:
    DialogRunTest() {
        board::BoardConfig config;
        config.flash.blocks = 20;
        board::CreateBoard(board_, config, false);
        std::ofstream(board_ / "usbdisk" / "logo.bmp", std::ios::binary) << "BM";
        std::ofstream(board_ / "usbdisk" / "LOGO2.bmp", std::ios::binary) << "BM";
        ::setenv("SPLASH_BOARD_WAIT", "600", 1);
    }
    ~DialogRunTest() override {
        ::unsetenv("SPLASH_BOARD_WAIT");
    }

    // Runs the program's side of the dialog with `steps` standing in for the window.
    int Run(board::BoardPlatform& platform, const std::function<void(const dialog::DialogRequest&)>& steps) {
        steps_ = steps;
        static DialogRunTest* running = nullptr;
        running = this;
        const dialog::DialogLibrary dialog{[](const dialog::DialogRequest& request) {
                                            running->steps_(request);
                                            return 0;
                                        },
                                        nullptr};
        char name[] = "splash-update";
        char* argv[] = {name, nullptr};
        return RunDialog(dialog, platform, platform, 1, argv, nullptr,
                         [this](const std::string& line) { notices_.push_back(line); });
    }

    const splash::testing::FreshDirectory dir_{"splash-dialog-run"};
    fs::path board_ = dir_ / "board";
    std::vector<std::string> notices_;
    std::function<void(const dialog::DialogRequest&)> steps_;
};

// The words the headless run adds after "splash-update: ", without the mark
// or a line end, which the window adds. The misspelt name's, exactly; the
// not-8-bit warning's, as the headless run words it.
TEST_F(DialogRunTest, AfterAnUpdateTheWindowGetsTheHeadlessRunsNotes) {
    const auto platform = board::BoardPlatform::OpenNotHeld(board_);
    constexpr char kWritten[] = "start to update splash...\nupdate->#\nUpdate is done, reset the system please.\n";
    const auto wide = [](const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); };
    Run(*platform, [&](const dialog::DialogRequest& request) {
        ASSERT_NE(request.noteAfterUpdate, nullptr);
        const dialog::AfterUpdateNote& note = *request.noteAfterUpdate;
        EXPECT_EQ(note(u"\\usbdisk\\lgoo.bmp", wide(kOpenFailed)),
                  "\\usbdisk\\lgoo.bmp did not open: no such file on the USB disk (" + (board_ / "usbdisk").string() +
                      "); the closest names there: \\usbdisk\\logo.bmp, \\usbdisk\\LOGO2.bmp");
        const std::optional<std::string> headless =
            HeadlessHint({"\\usbdisk\\logo.bmp"}, kWritten, platform->usbDisk());
        ASSERT_TRUE(headless.has_value());
        EXPECT_EQ("splash-update: " + note(u"\\usbdisk\\logo.bmp", wide(kWritten)), *headless);
        EXPECT_TRUE(headless->starts_with("splash-update: warning: \\usbdisk\\logo.bmp is not an 8-bit BMP: "));
        EXPECT_EQ(note(u"\\usbdisk", u"The input parameter should be like <\\usbdisk\\xxx.bmp>\n"), "");
    });
}

// A board another program holds is waited for as the window asks: the wait
// told to it at once, given up when it says so, and a wait given up is no
// failure for stderr. One that ends in time is.
TEST_F(DialogRunTest, ABusyBoardIsWaitedForAsTheWindowAsks) {
    const auto platform = board::BoardPlatform::OpenNotHeld(board_);
    const auto other = board::BoardPlatform::Open(board_);
    Run(*platform, [&](const dialog::DialogRequest& request) {
        ASSERT_NE(request.holdForWork, nullptr);
        std::vector<std::string> told;
        int asked = 0;
        const dialog::WorkWait wait{[&](const std::string& line) { told.push_back(line); }, [&] { return ++asked < 2; }};
        EXPECT_THROW((*request.holdForWork)(wait), board::BoardError);
        // The other program is this one, as the board's lock file names it.
        const std::string holder = "splash-update (process " + std::to_string(os::CurrentProcessId()) + ")";
        EXPECT_EQ(told, std::vector<std::string>{"board " + board_.string() + " is in use by " + holder +
                                                 "; waiting up to 600 s for it"});
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(notices_, std::vector<std::string>{});

        ::setenv("SPLASH_BOARD_WAIT", "0", 1);
        EXPECT_THROW((*request.holdForWork)({}), board::BoardError);
        EXPECT_EQ(notices_, std::vector<std::string>{"board " + board_.string() + " is busy: " + holder +
                                                     " is using it; set SPLASH_BOARD_WAIT=SECONDS to wait for it"});
    });
}

}  // namespace
}  // namespace splash::cli
