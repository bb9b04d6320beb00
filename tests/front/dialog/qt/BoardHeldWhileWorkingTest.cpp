// The dialog on a real board holds it only while it works: another program
// (splash-board info, say) can open the board while the dialog idles, and
// finds it busy while an update runs or the file chooser is open. The board
// is held in memory; another program is another open of it in this process,
// which its locks keep out as they keep out another process.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>

#include "DialogUpdateCase.h"
#include "front/dialog/qt/QtDialogWindow.h"
#include "front/dialog/qt/QtLogEditControl.h"
#include "front/dialog/qt/TemplateDialog.h"
#include "os/HostFile.h"
#include "os/memory/MemoryFiles.h"
#include "system/app/Resources.h"
#include "system/app/SplashUpdateDialog.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/BoardPlatform.h"

namespace splash::dialog::qt::test {
namespace {

// 20 blocks of 64 sectors of 2048 bytes: the splash starts at block 16 and has 4 blocks of room.
board::BoardConfig SmallBoard() {
    board::BoardConfig config;
    config.flash.blocks = 20;
    return config;
}

constexpr std::uint64_t kRawBlockBytes = 64 * (2048 + 64);

// 300 bytes that the writer takes for a picture: "BM" and their own length first.
std::string Picture() {
    std::string bytes(300, 'P');
    bytes.replace(0, 6, std::string{'B', 'M', 300 & 0xFF, 300 >> 8, 0, 0});
    return bytes;
}

// The board lives in the memory host's tree, as every board of these tests does.
std::filesystem::path MakeTempDir() {
    static int made = 0;
    const std::filesystem::path dir = std::filesystem::path("/gui-boards") / std::to_string(++made);
    board::MakeDirectories(dir);
    return dir;
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::error_code error;
    os::HostFile out =
        os::HostFile::Open(file, {.access = os::HostFile::Access::Write, .creation = os::HostFile::Creation::Truncated}, error);
    if (!out.WriteAt(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0, error)) {
        throw std::runtime_error("cannot write " + os::PathText(file) + ": " + error.message());
    }
}

// `bytes` of the file from `offset` on, or as many as it holds.
std::string ReadFile(const std::filesystem::path& file, std::uint64_t offset, std::size_t bytes) {
    std::error_code error;
    const os::HostFile in = os::HostFile::Open(file, {}, error);
    const std::uint64_t size = in.Size(error).value_or(0);
    std::string text(offset < size ? static_cast<std::size_t>(std::min<std::uint64_t>(bytes, size - offset)) : 0, '\0');
    if (!in.ReadAt(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()), offset, error)) text.clear();
    return text;
}

class BoardHeldWhileWorkingTest : public ::testing::Test {
protected:
    BoardHeldWhileWorkingTest() {
        board::CreateBoard(board_, SmallBoard(), false);
        WriteFile(board_ / "usbdisk" / "logo.bmp", Picture());
        ::setenv("SPLASH_BOARD_WAIT", "0", 1);
        platform_ = board::BoardPlatform::Open(board_);
        platform_->HoldOnlyWhileWorking();
        window_.holdForWork = [this](const WorkWait& wait) { return platform_->Hold({wait.busy, wait.keepWaiting}); };
        window_.fileChooser = [](const FileChooserRequest&, std::string&) { return IDCANCEL; };
    }
    ~BoardHeldWhileWorkingTest() override {
        platform_.reset();
        ::unsetenv("SPLASH_BOARD_WAIT");
        std::error_code ignored;
        os::memory::RemoveTree(dir_, ignored);
    }

    // What another program opening the board meets now.
    std::string OtherProgram() const {
        try {
            board::BoardPlatform::Open(board_);
        } catch (const board::BoardError& error) {
            return error.what();
        }
        return "opened";
    }

    std::string FirstSectorOfTheSplash() const {
        return ReadFile(board_ / "nand.img", 16 * kRawBlockBytes, 300);
    }

    // Runs the dialog with `steps` inside its modal loop, then closes it.
    void Run(const std::function<void()>& steps) {
        SplashUpdateDialog dialog(*platform_, window_);
        QObject context;
        QTimer::singleShot(0, &context, [this, &steps] {
            steps();
            if (window_.dialog() != nullptr && window_.dialog()->isVisible()) window_.dialog()->done(IDCANCEL);
        });
        dialog.DoModal();
    }

    void Click(int id) { QTest::mouseClick(qobject_cast<QPushButton*>(window_.Control(id)), Qt::LeftButton); }
    void SetPath(const QString& path) { qobject_cast<QLineEdit*>(window_.Control(IDC_EDIT_PATH))->setText(path); }
    QString Log() const { return qobject_cast<QPlainTextEdit*>(window_.Control(IDC_EDIT_LOG))->toPlainText(); }

    // Runs `steps` once the window shows that it waits for the board, from a
    // timer, which only a window that goes on handling its events through
    // the wait ever runs. The window may not exist yet.
    void WhileWaiting(QObject& context, const std::function<void()>& steps) {
        auto* timer = new QTimer(&context);
        QObject::connect(timer, &QTimer::timeout, &context, [this, timer, steps] {
            if (window_.dialog() == nullptr || !window_.dialog()->isVisible() || !Log().endsWith(waiting_)) return;
            timer->stop();
            steps();
        });
        timer->start(0);
    }

    std::filesystem::path dir_ = MakeTempDir();
    std::filesystem::path board_ = dir_ / "board";
    std::unique_ptr<board::BoardPlatform> platform_;
    QtDialogWindow window_{(dir_ / "board" / "usbdisk").string()};
    // The other program is another open in this process, which the board's
    // lock file names as the memory host's process.
    const std::string holder_ = "splash-update (process " + std::to_string(os::kMemoryHostProcessId) + ")";
    const std::string busy_ = "board " + board_.string() + " is busy: " + holder_ +
                              " is using it; set SPLASH_BOARD_WAIT=SECONDS to wait for it";
    const std::string busyAfterWaiting_ = "board " + board_.string() + " is busy: " + holder_ +
                                          " is using it; set SPLASH_BOARD_WAIT=SECONDS to wait longer";
    const QString waiting_ = QString::fromStdString("[splash-update] board " + board_.string() + " is in use by " +
                                                    holder_ + "; waiting up to 600 s for it\n");
};

// SPLASH_BOARD_WAIT for a test that waits for the board; the fixture's "0" again after it.
class ScopedWait {
public:
    explicit ScopedWait(const char* seconds) { ::setenv("SPLASH_BOARD_WAIT", seconds, 1); }
    ~ScopedWait() { ::setenv("SPLASH_BOARD_WAIT", "0", 1); }
    ScopedWait(const ScopedWait&) = delete;
    ScopedWait& operator=(const ScopedWait&) = delete;
};


// The dialog held the board for as long as it was open: splash-board could
// not even look at it meanwhile.
TEST_F(BoardHeldWhileWorkingTest, AnotherProgramOpensTheBoardWhileTheDialogIdles) {
    Run([this] {
        EXPECT_EQ(OtherProgram(), "opened");
        // The start wrote the shell setting while the board was held.
        EXPECT_NE(ReadFile(board_ / "registry.reg", 0, 1 << 16).find("\"ShowExt\"=dword:00000001"), std::string::npos);

        // While the update runs, the first line it logs finds the board busy.
        std::string duringUpdate;
        auto* log = qobject_cast<QPlainTextEdit*>(window_.Control(IDC_EDIT_LOG));
        const QMetaObject::Connection watch = QObject::connect(log, &QPlainTextEdit::textChanged, [&] {
            if (duringUpdate.empty()) duringUpdate = OtherProgram();
        });
        SetPath(QStringLiteral("\\usbdisk\\logo.bmp"));
        Click(IDC_BUTTON_UPDATE);
        QObject::disconnect(watch);
        EXPECT_EQ(duringUpdate, busy_);
        EXPECT_TRUE(Log().contains(QStringLiteral("Update is done, reset the system please.")));
        EXPECT_EQ(OtherProgram(), "opened");

        // And while the file chooser is open.
        std::string whileChoosing;
        window_.fileChooser = [&](const FileChooserRequest&, std::string&) {
            whileChoosing = OtherProgram();
            return IDCANCEL;
        };
        Click(IDC_BUTTON_BROWSE);
        EXPECT_EQ(whileChoosing, busy_);
        EXPECT_EQ(OtherProgram(), "opened");
    });
    EXPECT_EQ(FirstSectorOfTheSplash(), Picture());
}

TEST_F(BoardHeldWhileWorkingTest, ABoardAnotherProgramHoldsIsSaidSoInTheLogAndNotWritten) {
    Run([this] {
        const auto other = board::BoardPlatform::Open(board_);
        const QString before = Log();
        SetPath(QStringLiteral("\\usbdisk\\logo.bmp"));
        Click(IDC_BUTTON_UPDATE);
        EXPECT_EQ(Log(), before + QString::fromStdString("[splash-update] " + busy_ + "\n"));
        // Browse does not open the chooser either.
        window_.fileChooser = [](const FileChooserRequest&, std::string&) {
            ADD_FAILURE() << "the file chooser was opened";
            return IDCANCEL;
        };
        Click(IDC_BUTTON_BROWSE);
        EXPECT_TRUE(qobject_cast<QPushButton*>(window_.Control(IDC_BUTTON_UPDATE))->isEnabled());
    });
    EXPECT_EQ(FirstSectorOfTheSplash(), std::string(300, '\xFF'));
}

// A busy board is said in the log as soon as the wait for it begins, and the
// update goes on once the other program lets the board go.
TEST_F(BoardHeldWhileWorkingTest, TheWaitForABusyBoardShowsInTheLogAtOnce) {
    const ScopedWait wait("600");
    Run([this] {
        std::optional<std::unique_ptr<board::BoardPlatform>> other(board::BoardPlatform::Open(board_));
        const QString before = Log();
        SetPath(QStringLiteral("\\usbdisk\\logo.bmp"));
        QObject context;
        bool waited = false;
        WhileWaiting(context, [&] {
            waited = true;
            EXPECT_EQ(Log(), before + waiting_);
            EXPECT_TRUE(window_.dialog()->isVisible());
            EXPECT_FALSE(window_.Control(IDC_BUTTON_UPDATE)->isEnabled());
            other.reset();
        });
        Click(IDC_BUTTON_UPDATE);
        EXPECT_TRUE(waited);
        EXPECT_TRUE(Log().endsWith(QStringLiteral("Update is done, reset the system please.\n")));
    });
    EXPECT_EQ(FirstSectorOfTheSplash(), Picture());
}

// Closing the window while it waits ends the wait and the dialog; the update
// never starts.
TEST_F(BoardHeldWhileWorkingTest, ClosingTheWindowDuringTheWaitEndsItWithoutTouchingTheFlash) {
    const ScopedWait wait("600");
    int result = 0;
    std::unique_ptr<board::BoardPlatform> other;
    {
        SplashUpdateDialog dialog(*platform_, window_);
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            other = board::BoardPlatform::Open(board_);
            SetPath(QStringLiteral("\\usbdisk\\logo.bmp"));
            WhileWaiting(context, [&] {
                EXPECT_TRUE(Log().endsWith(waiting_));
                window_.dialog()->close();
            });
            Click(IDC_BUTTON_UPDATE);
            EXPECT_FALSE(window_.dialog()->isVisible());
        });
        result = dialog.DoModal();
    }
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(Log().contains(QStringLiteral("start to update splash")));
    EXPECT_FALSE(platform_->held());
    EXPECT_EQ(FirstSectorOfTheSplash(), std::string(300, '\xFF'));
}

// A dialog that starts on a busy board shows itself with the wait at once;
// the usage note follows once the board is free. Closed during the wait, it ends there.
TEST_F(BoardHeldWhileWorkingTest, ADialogStartingOnABusyBoardShowsTheWait) {
    const ScopedWait wait("600");
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "closed while waiting" : "the board let go");
        platform_.reset();
        std::optional<std::unique_ptr<board::BoardPlatform>> other(board::BoardPlatform::Open(board_));
        platform_ = board::BoardPlatform::OpenNotHeld(board_);
        SplashUpdateDialog dialog(*platform_, window_);
        QObject context;
        bool waited = false;
        WhileWaiting(context, [&] {
            waited = true;
            EXPECT_TRUE(window_.dialog()->isVisible());
            EXPECT_EQ(Log(), waiting_);
            if (close) {
                window_.dialog()->close();
                return;
            }
            other.reset();
            // Ends the dialog once it has started, before it shows its loop.
            window_.PostQuitMessage(0);
        });
        EXPECT_EQ(dialog.DoModal(), close ? IDCANCEL : -1);
        EXPECT_TRUE(waited);
        const QString usageNote = QString::fromStdU16String(splash::testing::kUsageNote).replace("\r\n", "\n");
        EXPECT_EQ(Log(), waiting_ + (close ? QString::fromStdString("[splash-update] " + busyAfterWaiting_ + "\n") : usageNote));
        EXPECT_EQ(os::AnythingAt(board_ / "registry.reg"), !close);
        EXPECT_FALSE(platform_->held());
    }
}

}  // namespace
}  // namespace splash::dialog::qt::test
