// A picture from outside the board's USB disk, typed into the path box or
// chosen through Browse: after Update the log tells where it must be, in the
// words the headless program gives on stderr, on a real board through the
// program's side of the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "front/cli/CommandLineHints.h"
#include "front/cli/DialogRun.h"
#include "front/dialog/qt/QtDialogWindow.h"
#include "front/dialog/qt/QtLogEditControl.h"
#include "front/dialog/qt/TemplateDialog.h"
#include "os/TextEncoding.h"
#include "system/app/Resources.h"
#include "system/app/SplashUpdateDialog.h"
#include "targets/board/BoardCreation.h"
#include "targets/board/BoardPlatform.h"

namespace splash::dialog::qt {
namespace {

namespace fs = std::filesystem;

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
        board::CreateBoard(boardDir_, config, false);
        fs::create_directories(outside_.parent_path());
        std::ofstream(outside_, std::ios::binary) << "BM";
        platform_ = board::BoardPlatform::OpenNotHeld(boardDir_);
    }

    // Runs the dialog as the program does (cli::RunDialog), the Qt window
    // built from what it hands over; `steps` act inside the modal loop.
    void Run(const std::function<void(QtDialogWindow&)>& steps) {
        static const std::function<void(QtDialogWindow&)>* running = nullptr;
        running = &steps;
        const DialogLibrary library{[](const DialogRequest& request) {
                                        QtDialogWindow window(request.usbDiskDir);
                                        static_cast<ProgramCallbacks&>(window) = ProgramCallbacks::From(request);
                                        SplashUpdateDialog dialog(*request.platform, window);
                                        QObject context;
                                        QTimer::singleShot(0, &context, [&window] {
                                            (*running)(window);
                                            if (window.dialog()->isVisible()) window.dialog()->done(IDCANCEL);
                                        });
                                        return dialog.DoModal();
                                    },
                                    nullptr};
        char name[] = "splash-update";
        char* argv[] = {name, nullptr};
        cli::RunDialog(library, *platform_, *platform_, 1, argv, nullptr, [](const std::string&) {});
    }

    static void Click(QtDialogWindow& window, int id) {
        QTest::mouseClick(qobject_cast<QPushButton*>(window.Control(id)), Qt::LeftButton);
    }

    // The log after Update on the outside picture: the system's refusal, and
    // below it the program's note, word for word the headless hint.
    std::u16string ExpectedLog() const {
        const std::string note = "the path arrived as <" + outside_.string() +
                                 ">, a path on this computer; the picture must be on the board's USB disk, " +
                                 (boardDir_ / "usbdisk").string() +
                                 ": copy it there and run splash-update '\\usbdisk\\outside.bmp'";
        const std::optional<std::string> headless = cli::HeadlessHint({outside_.string()}, kNoPrefix, platform_->usbDisk());
        EXPECT_EQ(headless, "splash-update: " + note) << "the headless program says the same";
        return kUsageNote + os::Utf8ToUtf16(kNoPrefix) + u"[splash-update] " + os::Utf8ToUtf16(note) + u"\r\n";
    }

    QTemporaryDir dir_;
    fs::path boardDir_ = fs::path(dir_.path().toStdString()) / "board";
    fs::path outside_ = fs::path(dir_.path().toStdString()) / "Pictures" / "outside.bmp";
    std::unique_ptr<board::BoardPlatform> platform_;
};

TEST_F(OutsidePictureNoteTest, TypedIntoThePathBox) {
    bool ran = false;
    Run([&](QtDialogWindow& window) {
        auto* box = qobject_cast<QLineEdit*>(window.Control(IDC_EDIT_PATH));
        box->setFocus();
        QTest::keyClicks(box, QString::fromStdString(outside_.string()));
        Click(window, IDC_BUTTON_UPDATE);
        EXPECT_EQ(window.log()->Text(), ExpectedLog());
        ran = true;
    });
    EXPECT_TRUE(ran);
}

// As a person does it: Browse, the path pasted into the chooser's name box,
// Enter. The chooser keeps the file's host path, which the path box shows.
TEST_F(OutsidePictureNoteTest, ChosenThroughBrowse) {
    bool chosen = false;
    bool ran = false;
    Run([&](QtDialogWindow& window) {
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (chooser == nullptr) {
                ADD_FAILURE() << "no file chooser is open";
                return;
            }
            auto* nameBox = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (nameBox == nullptr) {
                ADD_FAILURE() << "the chooser has no name box";
                chooser->reject();
                return;
            }
            nameBox->setFocus();
            nameBox->setText(QString::fromStdString(outside_.string()));
            QTest::keyClick(nameBox, Qt::Key_Return);
            chosen = !chooser->isVisible();
            if (!chosen) chooser->reject();
        });
        Click(window, IDC_BUTTON_BROWSE);
        ASSERT_TRUE(chosen) << "the chooser took the typed path";
        EXPECT_EQ(qobject_cast<QLineEdit*>(window.Control(IDC_EDIT_PATH))->text(),
                  QString::fromStdString(outside_.string()));
        Click(window, IDC_BUTTON_UPDATE);
        EXPECT_EQ(window.log()->Text(), ExpectedLog());
        ran = true;
    });
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace splash::dialog::qt
