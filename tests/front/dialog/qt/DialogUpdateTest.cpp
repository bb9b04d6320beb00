// The buttons drive the dialog's logic, and the log window shows what it reports.
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "DialogFixture.h"
#include "front/dialog/qt/TemplateDialog.h"
#include "system/app/DialogTemplate.h"
#include "system/app/SplashUpdateDialog.h"

namespace splash::dialog::qt::test {
namespace {



// The picture lies on the board under a lower-case name, so a test can reach it by any spelling of
// upper and lower case as long as the run lower-cases the path before opening it.
class DialogUpdateTest : public DialogFixture {
protected:
    void SetUp() override { board.PutFile(u"\\usbdisk\\logo.bmp", splash::testing::DialogPicture()); }

    void ExpectPictureOnFlash() { splash::testing::ExpectDialogPictureOnFlash(board); }
};

TEST_F(DialogUpdateTest, StartShowsTheUsageNoteFirst) {
    Inspect([this] {
        EXPECT_EQ(LogText(), kUsageNote);
        // The log text keeps the platform's CR LF pairs, while the widget shows a pair as one line
        // break, so the same note is compared in two forms.
        EXPECT_EQ(
            LogBox()->toPlainText(),
            QString::fromUtf16(kUsageNote).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    });
}

TEST_F(DialogUpdateTest, TypedPathIsWrittenAndEveryMessageShown) {
    Inspect([this] {
        TypePath(QStringLiteral("\\USBDisk\\Logo.BMP"));
        Click(IDC_BUTTON_UPDATE);
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + kWrittenMessages);
        // The run lower-cases its own copy; the box keeps what was typed.
        EXPECT_EQ(PathBox()->text(), QStringLiteral("\\USBDisk\\Logo.BMP"));
        // The click is handled synchronously: when it returns, the update is over and the flag
        // must be down again.
        EXPECT_FALSE(window.updateRunning());
    });
    // Comparing the whole vector checks two things at once: one file was opened, and it was asked
    // for in lower case.
    ASSERT_EQ(board.createFileNames, std::vector<std::u16string>{u"\\usbdisk\\logo.bmp"});
    ExpectPictureOnFlash();
}

// The program delivers signals held during the write only once the update's
// last line is in the log, and once per update.
TEST_F(DialogUpdateTest, AfterUpdateComesOnceTheLastLineIsShown) {
    // The log is copied inside the callback, not read afterwards, so each entry proves which lines
    // were already there at the moment of the call.
    std::vector<std::u16string> logWhenCalled;
    window.afterUpdate = [this, &logWhenCalled] { logWhenCalled.push_back(LogText()); };
    Inspect([this, &logWhenCalled] {
        // The usage note is in the log by now, so this also shows that writing it does not count
        // as an update.
        EXPECT_EQ(logWhenCalled.size(), 0u) << "no update yet";
        TypePath(QStringLiteral("\\usbdisk\\logo.bmp"));
        Click(IDC_BUTTON_UPDATE);
        Click(IDC_BUTTON_UPDATE);
    });
    // The size is asserted first because the next lines index both entries.
    ASSERT_EQ(logWhenCalled.size(), 2u);
    EXPECT_EQ(logWhenCalled[0], std::u16string(kUsageNote) + kWrittenMessages);
    EXPECT_EQ(logWhenCalled[1], std::u16string(kUsageNote) + kWrittenMessages + kWrittenMessages);
}

TEST_F(DialogUpdateTest, EmptyBoxAsksForAPath) {
    Inspect([this] {
        Click(IDC_BUTTON_UPDATE);
        // With no path the run reports a bad parameter and stops before it opens a file, which the
        // empty list of names below confirms.
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + kBadParameter);
    });
    EXPECT_TRUE(board.createFileNames.empty());
}

TEST_F(DialogUpdateTest, TwoUpdatesAppend) {
    Inspect([this] {
        TypePath(QStringLiteral("\\usbdisk\\logo.bmp"));
        Click(IDC_BUTTON_UPDATE);
        Click(IDC_BUTTON_UPDATE);
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + kWrittenMessages + kWrittenMessages);
    });
    EXPECT_EQ(board.createFileNames.size(), 2u);
    // One erase per update, so the second run rewrites the flash in full instead of skipping a
    // picture that is already there.
    EXPECT_EQ(board.flash.erased.size(), 2u);
    ExpectPictureOnFlash();
}

TEST_F(DialogUpdateTest, OnlyTheFirst259TypedCharactersReachTheRun) {
    // 259 characters that make a valid path, then 41 more.
    const QString first259 =
        QStringLiteral("\\usbdisk\\") + QString(246, QLatin1Char('a')) + QStringLiteral(".bmp");
    // The path is 9 + 246 + 4 = 259 characters, and 41 more make 300. The extra ones follow the
    // extension, so a run that took even one of them would ask for a name ending in .bmpz.
    const QString typed = first259 + QString(41, QLatin1Char('z'));
    ASSERT_EQ(typed.size(), 300);
    Inspect([this, &typed, &first259] {
        TypePath(typed);
        ASSERT_EQ(PathBox()->text(), typed);
        // Box and control both still report 300 characters, so the cut to 259 happens when the run
        // takes the path, not while it is typed.
        ASSERT_EQ(window.GetDlgItem(IDC_EDIT_PATH)->GetWindowTextLengthW(), 300);
        Click(IDC_BUTTON_UPDATE);
        const std::u16string path = first259.toStdU16String();
        // No file of this name was put on the board, so opening it fails, and the failure message
        // quotes the path that the run really used.
        const std::u16string expectedEnd = u"Nand_UpdateSplash: Open device file " + path +
                                           u" failed!\n"
                                           u"splash upadte failed!\n";
        const std::u16string log = LogText();
        // Without this check a shorter log would make the subtraction below wrap around, and
        // substr would throw. An ASSERT inside the lambda leaves the lambda only; the checks after
        // Inspect still run.
        ASSERT_GE(log.size(), expectedEnd.size());
        EXPECT_EQ(log.substr(log.size() - expectedEnd.size()), expectedEnd);
    });
    EXPECT_EQ(board.createFileNames, std::vector<std::u16string>{first259.toStdU16String()});
}

TEST_F(DialogUpdateTest, BrowseFillsTheBoxInTheDevicesForm) {
    std::vector<FileChooserRequest> requests;
    // Takes the place of the host's dialog: it records what it was asked for, hands the path out
    // through the reference and answers as if the user had pressed Open.
    window.fileChooser = [&requests](const FileChooserRequest& request, std::string& hostPath) {
        requests.push_back(request);
        hostPath = "/host/board/usbdisk/Pictures/Logo.BMP";
        return IDOK;
    };
    std::vector<std::string> translated;
    window.toDevicePath = [&translated](const std::string& hostPath) {
        translated.push_back(hostPath);
        return std::u16string(u"\\USBDisk\\Pictures\\Logo.BMP");
    };
    Inspect([this] {
        // The earlier text shows that the chosen path replaces the contents of the box and is not
        // inserted into them.
        TypePath(QStringLiteral("typed before"));
        Click(IDC_BUTTON_BROWSE);
        // The capitals survive here, because lower-casing belongs to the run and not to Browse.
        EXPECT_EQ(PathBox()->text(), QStringLiteral("\\USBDisk\\Pictures\\Logo.BMP"));
        EXPECT_EQ(LogText(), kUsageNote);  // Browse logs nothing
    });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].startDirectory, QString::fromLatin1(kUsbDiskDirectory));
    EXPECT_EQ(requests[0].nameFilters, QStringList{QStringLiteral("bmp (*.bmp)")});
    EXPECT_EQ(requests[0].fileMode, QFileDialog::ExistingFile);
    EXPECT_EQ(requests[0].settings.flags, OFN_FILEMUSTEXIST);
    EXPECT_EQ(requests[0].settings.defaultExtension, nullptr);
    EXPECT_EQ(requests[0].settings.fileName, nullptr);
    // The translator is called once, with the path exactly as the chooser gave it.
    EXPECT_EQ(translated, std::vector<std::string>{"/host/board/usbdisk/Pictures/Logo.BMP"});
}

// With toDevicePath left unset, the host's path goes into the box as it is. The non-ASCII name
// checks that the bytes in the std::string are decoded to the right characters.
TEST_F(DialogUpdateTest, BrowseWithoutATranslatorGivesTheHostPath) {
    window.fileChooser = [](const FileChooserRequest&, std::string& hostPath) {
        hostPath = "/elsewhere/图片.bmp";
        return IDOK;
    };
    Inspect([this] {
        Click(IDC_BUTTON_BROWSE);
        EXPECT_EQ(PathBox()->text(), QStringLiteral("/elsewhere/图片.bmp"));
    });
}

TEST_F(DialogUpdateTest, CancelledBrowseLeavesTheBox) {
    window.fileChooser = [](const FileChooserRequest&, std::string& hostPath) {
        // A path is filled in although the answer is cancel, so the test fails if the code looks
        // at the path instead of the answer. The translator below would make such a mistake
        // visible in the box.
        hostPath = "/host/board/usbdisk/other.bmp";
        return IDCANCEL;
    };
    window.toDevicePath = [](const std::string&) {
        return std::u16string(u"\\USBDisk\\other.bmp");
    };
    Inspect([this] {
        TypePath(QStringLiteral("\\usbdisk\\mine.bmp"));
        Click(IDC_BUTTON_BROWSE);
        EXPECT_EQ(PathBox()->text(), QStringLiteral("\\usbdisk\\mine.bmp"));
    });
}

// The log holds `filler` units set by the program, then the user types
// `typed` into its middle and leaves a selection elsewhere; one message follows.
struct RollOver {
    const char* name;
    // Added to the 9995 units of filler: 5 gives 10000, 6 gives 10001.
    int typed;
    // True when the next message is to replace the whole log, false when it is to be appended.
    bool startsAfresh;
};

class LogRollOverTest : public DialogFixture, public ::testing::WithParamInterface<RollOver> {};

TEST_P(LogRollOverTest, MessageAppendsUpTo10000UnitsAndReplacesBeyond) {
    // Lines of 18 units each, of which the document shows only 17.
    std::u16string filler;
    while (filler.size() + 18 <= 9995) filler += u"0123456789abcdef\r\n";
    // 555 full lines make 9990 units, and five x fill up to 9995. The widget holds 555 characters
    // fewer, 9440, so a limit counted in the widget's characters would not be reached in either
    // case.
    filler.append(9995 - filler.size(), u'x');
    ASSERT_EQ(filler.size(), 9995u);
    const RollOver& rollOver = GetParam();

    Inspect([this, &filler, &rollOver] {
        window.GetDlgItem(IDC_EDIT_LOG)->SetWindowTextW(filler.c_str());
        QPlainTextEdit* log = LogBox();
        log->setFocus();
        QTextCursor cursor = log->textCursor();
        // The document counts 17 positions per line, so position 20 is three characters into the
        // second line, which is offset 21 in platform units. Typing there changes text that the
        // control did not write itself, and it has to keep its own count right.
        cursor.setPosition(20);
        log->setTextCursor(cursor);
        QTest::keyClicks(log, QString(rollOver.typed, QLatin1Char('t')));
        const int length = 9995 + rollOver.typed;
        ASSERT_EQ(window.GetDlgItem(IDC_EDIT_LOG)->GetWindowTextLengthW(), length);
        cursor.setPosition(3);
        // A selection is left from 3 to 40. If the message went to wherever the user's cursor
        // stands, it would overwrite these characters instead of landing at the end.
        cursor.setPosition(40, QTextCursor::KeepAnchor);
        log->setTextCursor(cursor);

        std::u16string before = LogText();
        // The path box is empty, so this click writes exactly one message, the bad-parameter one.
        Click(IDC_BUTTON_UPDATE);
        const std::u16string expected =
            rollOver.startsAfresh ? std::u16string(kBadParameter) : before + kBadParameter;
        EXPECT_EQ(LogText(), expected);
        EXPECT_EQ(log->toPlainText(), QString::fromStdU16String(expected).replace(
                                          QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Whatever the user had selected, the caret ends up behind the new message with nothing
        // selected.
        EXPECT_EQ(log->textCursor().position(), log->toPlainText().size());
        EXPECT_FALSE(log->textCursor().hasSelection());
    });
}

// The two values lie on either side of the limit: a log of exactly 10000 units still takes the
// message, and one unit more makes it start afresh.
INSTANTIATE_TEST_SUITE_P(Lengths, LogRollOverTest,
                         ::testing::Values(RollOver{"At10000Appends", 5, false},
                                           RollOver{"At10001StartsAfresh", 6, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogUpdateTest, InputDuringAnUpdateIsKeptOut) {
    bool seenRunning = false;
    // The hook runs when the run opens the picture, in the middle of the outer click's call, so
    // the events sent from it arrive while the update is in progress.
    board.onCreateFile = [this, &seenRunning] {
        seenRunning = window.updateRunning();
        // The user clicks Update again, types, presses Enter and the close box.
        QTest::mouseClick(Button(IDC_BUTTON_UPDATE), Qt::LeftButton);
        QTest::keyClicks(PathBox(), QStringLiteral("junk"));
        QTest::keyClick(PathBox(), Qt::Key_Return);
        window.dialog()->close();
    };
    Inspect([this] {
        TypePath(QStringLiteral("\\usbdisk\\logo.bmp"));
        Click(IDC_BUTTON_UPDATE);
        // The close request was dropped, not postponed: the dialog is still open after the update.
        // Likewise the box has no junk, and the log has the messages of one run.
        EXPECT_TRUE(window.dialog()->isVisible());
        EXPECT_EQ(PathBox()->text(), QStringLiteral("\\usbdisk\\logo.bmp"));
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + kWrittenMessages);
        // Once the update is over, input is taken again.
        QTest::keyClicks(PathBox(), QStringLiteral("!"));
        EXPECT_EQ(PathBox()->text(), QStringLiteral("\\usbdisk\\logo.bmp!"));
    });
    // If the hook had not run, the checks above would hold without proving anything.
    EXPECT_TRUE(seenRunning);
    EXPECT_EQ(board.createFileNames.size(), 1u);
}

TEST_F(DialogUpdateTest, HeadlessStartEndsBeforeTheWindowShows) {
    // A path on the command line makes the dialog do the update during its start, without a user.
    board.SetCommandLine(u"\\usbdisk\\logo.bmp");
    SplashUpdateDialog dialog(board, window);
    QObject context;
    // Should the modal loop run after all, this ends it with a result that fails the test.
    QTimer::singleShot(0, &context, [this] { window.dialog()->done(IDCANCEL); });
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(window.QuitCode(), 0);
    EXPECT_FALSE(window.dialog()->isVisible());
    EXPECT_EQ(window.dialog()->windowType(), Qt::Tool);
    // Both style bits are masked, so the check demands that the tool-window bit is set and the
    // app-window bit is clear.
    EXPECT_EQ(window.extendedStyle() & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW), WS_EX_TOOLWINDOW);
    EXPECT_EQ(window.dialog()->pos(), QPoint(0, 0));
    // In this mode the messages go to the console, and the log window stays empty, without even
    // the usage note.
    EXPECT_EQ(board.console, kWrittenMessages);
    EXPECT_EQ(LogText(), u"");
    ExpectPictureOnFlash();
}

// While the update runs the dialog says so: the wait cursor, and every control
// but the log window (which shows the run's messages) disabled. After it, all
// is as before, the focus back on Update.
TEST_F(DialogUpdateTest, LooksBusyWhileAnUpdateRuns) {
    // A copy of the state at one instant, so that what was seen in mid-update can be compared
    // after the update has ended.
    struct Look {
        bool waitCursor = false;
        std::vector<bool> enabled;  // Browse, Update, the path box, the label, the log
    };
    const auto look = [this] {
        // Qt returns null when no override cursor is set, hence the test before its shape is read.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return Look{cursor != nullptr && cursor->shape() == Qt::WaitCursor,
                    {Button(IDC_BUTTON_BROWSE)->isEnabled(), Button(IDC_BUTTON_UPDATE)->isEnabled(),
                     PathBox()->isEnabled(), window.Control(IDC_STATIC)->isEnabled(),
                     LogBox()->isEnabled()}};
    };
    Look during;
    board.onCreateFile = [&during, &look] { during = look(); };
    Inspect([this, &look] {
        TypePath(QStringLiteral("\\usbdisk\\logo.bmp"));
        // A disabled widget loses the focus in Qt, so Update has the focus first, and the dialog
        // must give it back after enabling the button again.
        Button(IDC_BUTTON_UPDATE)->setFocus();
        Click(IDC_BUTTON_UPDATE);
        const Look after = look();
        EXPECT_FALSE(after.waitCursor);
        EXPECT_EQ(after.enabled, std::vector<bool>(5, true));
        EXPECT_EQ(window.dialog()->focusWidget(), Button(IDC_BUTTON_UPDATE));
    });
    EXPECT_TRUE(during.waitCursor);
    EXPECT_EQ(during.enabled, (std::vector<bool>{false, false, false, false, true}));
    // Override cursors form a stack in Qt; null means that whatever was set during the update has
    // been taken off again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The program's own note comes after the system's lines of that update,
// marked as the program's, and only when there is one.
TEST_F(DialogUpdateTest, TheNoteAfterAnUpdateFollowsTheSystemsLines) {
    // The callback returns the bare sentence. The prefix in brackets and the closing CR LF are
    // added by the dialog.
    constexpr char16_t kNote[] = u"[splash-update] warning: \\USBDisk\\Logo.BMP is odd\r\n";
    std::vector<std::pair<std::u16string, std::u16string>> asked;
    window.noteAfterUpdate = [&asked](std::u16string_view path, std::u16string_view messages) {
        // The arguments are views, so they are copied into strings that can still be read after
        // the call.
        asked.emplace_back(path, messages);
        // The entry is already added here, so size 1 means the first update. The second gets an
        // empty string, which must not leave a line or a bare prefix in the log.
        return asked.size() == 1 ? std::string("warning: \\USBDisk\\Logo.BMP is odd") : std::string();
    };
    Inspect([this, &kNote] {
        TypePath(QStringLiteral("\\USBDisk\\Logo.BMP"));
        Click(IDC_BUTTON_UPDATE);
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + kWrittenMessages + kNote);
        Click(IDC_BUTTON_UPDATE);
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + kWrittenMessages + kNote + kWrittenMessages);
    });
    ASSERT_EQ(asked.size(), 2u);
    // The callback gets the path as typed, capitals included, and not the lower-cased copy of the
    // run.
    EXPECT_EQ(asked[0].first, u"\\USBDisk\\Logo.BMP");
    EXPECT_EQ(asked[0].second, kWrittenMessages);
    // The second call gets the lines of its own update, without the usage note or the first
    // update's messages.
    EXPECT_EQ(asked[1].second, kWrittenMessages);
}

// A picture the boot loader could not show is refused in the log like any
// other failure, and the flash is not touched.
TEST_F(DialogUpdateTest, APictureTheBootLoaderCannotShowIsRefusedInTheLog) {
    std::vector<std::uint8_t> png = splash::testing::DialogPicture();
    // A picture that is otherwise good gets the first two bytes of a PNG file, so the missing BM
    // is the one reason to refuse it.
    png[0] = 0x89;
    png[1] = 'P';
    board.PutFile(u"\\usbdisk\\photo.bmp", png);
    Inspect([this] {
        TypePath(QStringLiteral("\\usbdisk\\photo.bmp"));
        Click(IDC_BUTTON_UPDATE);
        const std::u16string log = LogText();
        const std::u16string expected =
            u"start to update splash...\n"
            u"Nand_UpdateSplash: size of \\usbdisk\\photo.bmp = 300 bytes\n"
            u"Nand_UpdateSplash: \\usbdisk\\photo.bmp does not begin with BM, the boot loader would not show it!\n"
            u"splash upadte failed!\n";
        // If no run had started, find would return npos and the substr below would throw instead
        // of failing with a clear message.
        ASSERT_NE(log.find(u"start to update"), std::u16string::npos) << "no update ran";
        EXPECT_EQ(log.substr(log.find(u"start to update")), expected);
        EXPECT_FALSE(window.updateRunning());
    });
    // The signature is checked before the erase, so a refused picture leaves the previous contents
    // of the flash in place.
    EXPECT_EQ(board.flash.erased.size(), 0u);
    EXPECT_EQ(board.flash.writes.size(), 0u);
}

}  // namespace
}  // namespace splash::dialog::qt::test
