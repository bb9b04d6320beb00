// A picture from outside the board's USB disk, typed into the path box or
// chosen through Browse: after Update the log tells where it must be, in the
// words the headless program gives, on a real board through the program's
// side of the dialog. A file of this computer is named by its Windows path,
// backslashes and all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "FreshDirectory.h"
#include "front/cli/CommandLineHints.h"
#include "front/cli/DialogRun.h"
#include "text/ShellQuoting.h"
#include "front/dialog/windows/WindowsDialogWindow.h"
#include "os/HostFile.h"
#include "os/TextEncoding.h"
#include "system/app/Resources.h"
#include "system/app/SplashUpdateDialog.h"
#include "targets/board/BoardCreation.h"
#include "targets/board/BoardPlatform.h"

namespace splash::dialog::windows {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kBmClick = 0x00F5;
constexpr char16_t kUsageNote[] =
    u"注意：\r\n"
    u"1.必须选择USBDisk目录下的图片文件。\r\n"
    u"2.必须选择8bit的bmp图片。\r\n"
    u"3.系统分辨率将调整为开机图片分辨率，请选择适合屏幕显示的分辨率的图片。\r\n";
constexpr char kNoPrefix[] = "The input parameter is required to begin with <\\usbdisk\\******>\n";

class OutsidePictureNoteTest : public ::testing::Test {
protected:
    OutsidePictureNoteTest() {
        board::BoardConfig config;
        config.flash.blocks = 20;
        board::CreateBoard(dir_ / "board", config, false);
        fs::create_directories(outside_.parent_path());
        std::ofstream(outside_, std::ios::binary) << "BM";
        platform_ = board::BoardPlatform::OpenNotHeld(dir_ / "board");
    }
    ~OutsidePictureNoteTest() override {
        platform_.reset();
    }

    // Runs the dialog as the program does (cli::RunDialog), the Windows window
    // built from what it hands over; `steps` act inside the modal loop.
    void Run(const std::function<void(WindowsDialogWindow&)>& steps) {
        static const std::function<void(WindowsDialogWindow&)>* running = nullptr;
        static FileChooser chooser;
        running = &steps;
        chooser = chooser_;
        const DialogLibrary library{[](const DialogRequest& request) {
                                        WindowsDialogWindow window(request.usbDiskDir);
                                        static_cast<ProgramCallbacks&>(window) = ProgramCallbacks::From(request);
                                        window.fileChooser = chooser;
                                        SplashUpdateDialog dialog(*request.platform, window);
                                        window.whileShown = [&window] {
                                            (*running)(window);
                                            calls::EndDialog(window.window(), IDOK);
                                        };
                                        return dialog.DoModal();
                                    },
                                    nullptr};
        char name[] = "splash-update";
        char* argv[] = {name, nullptr};
        cli::RunDialog(library, *platform_, *platform_, 1, argv, nullptr, [](const std::string&) {});
    }

    static void Click(WindowsDialogWindow& window, int id) {
        calls::Send(calls::DialogItem(window.window(), id), kBmClick, 0, 0);
    }

    // The log after Update on the outside picture: the system's refusal, and
    // below it the program's note, word for word the headless hint.
    std::u16string ExpectedLog() const {
        const std::string path = os::PathText(outside_);
        const std::string note = "the path arrived as <" + path +
                                 ">, a path on this computer; the picture must be on the board's USB disk, " +
                                 os::PathText(platform_->usbDisk().directory()) + ": copy it there and run " +
                                 text::UpdateCommand("\\usbdisk\\outside.bmp");
        EXPECT_EQ(cli::HeadlessHint({path}, kNoPrefix, platform_->usbDisk()), "splash-update: " + note)
            << "the headless program says the same";
        return kUsageNote + os::Utf8ToUtf16(kNoPrefix) + u"[splash-update] " + os::Utf8ToUtf16(note) + u"\r\n";
    }

    const splash::testing::FreshDirectory dir_{"splash-dialog-note"};
    const fs::path outside_ = dir_ / "Pictures" / "outside.bmp";
    std::unique_ptr<board::BoardPlatform> platform_;
    FileChooser chooser_ = [](const calls::OpenFileRequest&, std::u16string&) {
        ADD_FAILURE() << "the file chooser was opened";
        return IDCANCEL;
    };
};

TEST_F(OutsidePictureNoteTest, TypedIntoThePathBox) {
    bool ran = false;
    Run([&](WindowsDialogWindow& window) {
        calls::SetText(window.path()->window(), os::Utf8ToUtf16(os::PathText(outside_)).c_str());
        Click(window, IDC_BUTTON_UPDATE);
        EXPECT_EQ(window.log()->Text(), ExpectedLog());
        ran = true;
    });
    EXPECT_TRUE(ran);
}

// The common dialog answers the file's full path, as GetOpenFileNameW does;
// the path box shows it.
TEST_F(OutsidePictureNoteTest, ChosenThroughBrowse) {
    chooser_ = [this](const calls::OpenFileRequest& request, std::u16string& chosen) {
        EXPECT_EQ(request.initialDirectory, os::Utf8ToUtf16(os::PathText(platform_->usbDisk().directory())));
        chosen = os::Utf8ToUtf16(os::PathText(outside_));
        return IDOK;
    };
    bool ran = false;
    Run([&](WindowsDialogWindow& window) {
        Click(window, IDC_BUTTON_BROWSE);
        EXPECT_EQ(window.path()->Text(), os::Utf8ToUtf16(os::PathText(outside_)));
        Click(window, IDC_BUTTON_UPDATE);
        EXPECT_EQ(window.log()->Text(), ExpectedLog());
        ran = true;
    });
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace splash::dialog::windows
