// What the user types into the controls is part of their text, in the
// platform's units.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include "front/dialog/qt/QtLogEditControl.h"
#include "front/dialog/qt/QtPathEditControl.h"

namespace splash::dialog::qt {
namespace {

// Two sides of one log: keys go to the widget, where a line break is one position, and messages go
// to the control, where a "\r\n" counts as two units. PutCursor takes display positions, while
// Append works with platform lengths.
class LogTypingTest : public ::testing::Test {
protected:
    void SetUp() override {
        widget.show();
        widget.setFocus();
    }

    void PutCursor(int displayPosition) {
        QTextCursor cursor = widget.textCursor();
        cursor.setPosition(displayPosition);
        widget.setTextCursor(cursor);
    }

    // Sets an empty selection at the end of the text and replaces it with the message. The length
    // is asked for anew each time, so text typed since the last message is counted.
    void Append(const char16_t* message) {
        const int length = control.GetWindowTextLengthW();
        control.SendMessageW(EM_SETSEL, static_cast<WPARAM>(length), length);
        control.SendMessageW(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(message));
    }

    // The control is built on the widget, so the widget must be declared first: it is then
    // constructed before the control and destroyed after it.
    QPlainTextEdit widget;
    QtLogEditControl control{widget};
};

TEST_F(LogTypingTest, TypedTextAndLineBreaksCount) {
    control.SetWindowTextW(u"ab\r\ncd");
    PutCursor(5);  // after "cd"
    QTest::keyClicks(&widget, QStringLiteral("xy"));
    QTest::keyClick(&widget, Qt::Key_Return);
    QTest::keyClick(&widget, Qt::Key_Return, Qt::ShiftModifier);  // a line separator
    QTest::keyClicks(&widget, QStringLiteral("z"));
    EXPECT_EQ(control.Text(), u"ab\r\ncdxy\r\n\r\nz");
    // 2 for "ab", 2 for its break, 4 for "cdxy", 2 for each typed break and 1 for "z".
    EXPECT_EQ(control.GetWindowTextLengthW(), 13);
}

TEST_F(LogTypingTest, DeletingALineBreakTakesBothUnits) {
    control.SetWindowTextW(u"ab\r\ncd");
    PutCursor(3);  // the start of "cd"
    QTest::keyClick(&widget, Qt::Key_Backspace);
    EXPECT_EQ(control.Text(), u"abcd");
    // The caret now stands where the break was, between "b" and "c", so Delete takes the "c".
    QTest::keyClick(&widget, Qt::Key_Delete);
    EXPECT_EQ(control.Text(), u"abd");
}

TEST_F(LogTypingTest, TypingOverASelectionReplacesIt) {
    control.SetWindowTextW(u"one\r\ntwo\r\nthree");
    QTextCursor cursor = widget.textCursor();
    cursor.setPosition(2);
    // The four display positions selected cover five platform units, because the break is two of
    // them.
    cursor.setPosition(6, QTextCursor::KeepAnchor);  // "e", the break and "tw"
    widget.setTextCursor(cursor);
    QTest::keyClicks(&widget, QStringLiteral("N"));
    EXPECT_EQ(control.Text(), u"onNo\r\nthree");
}

TEST_F(LogTypingTest, MessagesGoAfterWhatWasTypedWhereverTheCaretIs) {
    Append(u"first\r\n");
    PutCursor(2);
    QTest::keyClicks(&widget, QStringLiteral("++"));
    PutCursor(0);
    Append(u"second\n");
    // The lone "\n" of a message stays one unit; only breaks typed by the user become "\r\n".
    EXPECT_EQ(control.Text(), u"fi++rst\r\nsecond\n");
    EXPECT_EQ(widget.toPlainText(), QStringLiteral("fi++rst\nsecond\n"));
}

TEST_F(LogTypingTest, LoneReturnAndLineFeedBroughtTogetherBecomeOneBreak) {
    Append(u"a\r");
    Append(u"X\nb");
    ASSERT_EQ(widget.toPlainText(), QStringLiteral("a\nX\nb"));
    PutCursor(3);  // after "X"
    QTest::keyClick(&widget, Qt::Key_Backspace);
    // With "X" gone the "\r" and "\n" are neighbours and read as one pair, which makes the length
    // 4.
    EXPECT_EQ(control.Text(), u"a\r\nb");
    EXPECT_EQ(control.GetWindowTextLengthW(), 4);
    // The widget is compared only after events have run, as its two paragraph breaks are merged
    // into one from the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.toPlainText(), QStringLiteral("a\nb"));
    Append(u"!");
    EXPECT_EQ(control.Text(), u"a\r\nb!");
    EXPECT_EQ(widget.toPlainText(), QStringLiteral("a\nb!"));
}

TEST_F(LogTypingTest, MessagesSentBeforeTheDocumentIsRebuiltStillLandRight) {
    Append(u"a\rX\nb");
    PutCursor(3);
    QTest::keyClick(&widget, Qt::Key_Backspace);
    // The append has to find the right end although the merge of the two breaks has had no event
    // loop turn.
    Append(u"c");  // no event loop in between
    EXPECT_EQ(control.Text(), u"a\r\nbc");
    EXPECT_EQ(widget.toPlainText(), QStringLiteral("a\nbc"));
}

TEST_F(LogTypingTest, PastedTextTakesThePlatformsLineBreaks) {
    control.SetWindowTextW(u"start");
    PutCursor(5);
    widget.insertPlainText(QStringLiteral("p\r\nq\nr"));
    // Both the pair and the lone "\n" of the pasted text come out as "\r\n", unlike a lone "\n"
    // sent by message.
    EXPECT_EQ(control.Text(), u"startp\r\nq\r\nr");
}

TEST(PathTypingTest, TypedTextIsTheBoxsText) {
    QLineEdit widget;
    QtPathEditControl control(widget);
    widget.show();
    widget.setFocus();
    QTest::keyClicks(&widget, QStringLiteral("\\usbdisk\\a.bmp"));
    EXPECT_EQ(control.Text(), u"\\usbdisk\\a.bmp");
    QTest::keyClick(&widget, Qt::Key_Home);
    QTest::keyClick(&widget, Qt::Key_Delete);
    // The typed path has 14 units, and Home followed by Delete removes the leading backslash.
    EXPECT_EQ(control.GetWindowTextLengthW(), 13);
}

}  // namespace
}  // namespace splash::dialog::qt
