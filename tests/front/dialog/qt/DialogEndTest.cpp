// How the dialog ends: Enter is its OK, Escape and the close box its Cancel,
// and either way the program ends with exit code 0.
#include <QTest>
#include <QTimer>

#include "DialogFixture.h"
#include "front/dialog/qt/TemplateDialog.h"
#include "system/app/SplashUpdateApp.h"

namespace splash::dialog::qt::test {
namespace {

using DialogEndTest = DialogFixture;

// One key press and the result the dialog must end with. The name becomes the last part of the
// test's name, so googletest needs it unique among the rows and made of letters, digits or
// underscores.
struct EndingKey {
    const char* name;
    int focusId;
    Qt::Key key;
    // Qt reports the keypad's Enter with KeypadModifier set, so that row passes the modifier along
    // with its own key code.
    Qt::KeyboardModifiers modifiers;
    int result;
};

class DialogEndingKeyTest : public DialogFixture,
                            public ::testing::WithParamInterface<EndingKey> {};

TEST_P(DialogEndingKeyTest, EndsTheDialog) {
    const EndingKey& ending = GetParam();
    const int result = Run([this, &ending] {
        QWidget* target = window.Control(ending.focusId);
        target->setFocus();
        QTest::keyClick(target, ending.key, ending.modifiers);
    });
    EXPECT_EQ(result, ending.result);
    // The result tells OK from Cancel, but the quit code must be 0 for both, so one check covers
    // every row.
    EXPECT_EQ(window.QuitCode(), 0);
    EXPECT_FALSE(window.dialog()->isVisible());
}

// Enter on a push button has no row here: it presses the button and leaves the dialog open, which
// EnterOnAPushButtonPressesIt checks.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogEndingKeyTest,
    ::testing::Values(
        EndingKey{"EnterInPathBox", IDC_EDIT_PATH, Qt::Key_Return, Qt::NoModifier, IDOK},
        EndingKey{"KeypadEnterInPathBox", IDC_EDIT_PATH, Qt::Key_Enter, Qt::KeypadModifier, IDOK},
        EndingKey{"EnterInLog", IDC_EDIT_LOG, Qt::Key_Return, Qt::NoModifier, IDOK},
        EndingKey{"EscapeInPathBox", IDC_EDIT_PATH, Qt::Key_Escape, Qt::NoModifier, IDCANCEL},
        EndingKey{"EscapeInLog", IDC_EDIT_LOG, Qt::Key_Escape, Qt::NoModifier, IDCANCEL},
        EndingKey{"EscapeOnBrowse", IDC_BUTTON_BROWSE, Qt::Key_Escape, Qt::NoModifier, IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogEndTest, CloseBoxCancels) {
    EXPECT_EQ(Run([this] { window.dialog()->close(); }), IDCANCEL);
}

TEST_F(DialogEndTest, EnterOnAPushButtonPressesIt) {
    int chosen = 0;
    // Takes the place of the fixture's chooser, which fails the test as soon as it is called.
    window.fileChooser = [&chosen](const FileChooserRequest&, std::string&) {
        ++chosen;
        return IDCANCEL;
    };
    const int result = Run([this] {
        Button(IDC_BUTTON_BROWSE)->setFocus();
        QTest::keyClick(Button(IDC_BUTTON_BROWSE), Qt::Key_Return);
        EXPECT_TRUE(window.dialog()->isVisible());
        // Run fails a test that leaves its dialog open, so Escape ends it after the check that
        // Enter did not.
        QTest::keyClick(PathBox(), Qt::Key_Escape);
    });
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DialogEndTest, CtrlEnterInTheLogStartsALine) {
    Inspect([this] {
        LogBox()->setFocus();
        // The new line has to land behind the usage note, or the comparison below would find it in
        // the middle of the text.
        LogBox()->moveCursor(QTextCursor::End);
        QTest::keyClick(LogBox(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(window.dialog()->isVisible());
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + u"\r\n");
    });
}

TEST_F(DialogEndTest, ProgramEndsWithExitCodeZero) {
    SplashUpdateApp app(board, window);
    // The timer is queued before InitInstance because that call returns only after the dialog has
    // ended.
    QObject context;
    QTimer::singleShot(0, &context, [this] {
        PathBox()->setFocus();
        QTest::keyClick(PathBox(), Qt::Key_Return);
    });
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_EQ(app.ExitCode(), 0);
}

}  // namespace
}  // namespace splash::dialog::qt::test
