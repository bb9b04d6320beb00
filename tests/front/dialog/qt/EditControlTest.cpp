// The Qt edit controls answer the edit-control messages exactly as the
// in-memory edit control does, in the platform's units.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdint>
#include <string>
#include <vector>

#include "front/dialog/qt/LogLineBreaks.h"
#include "front/dialog/qt/QtLogEditControl.h"
#include "front/dialog/qt/QtPathEditControl.h"
#include "system/app/MemoryEditControl.h"

namespace splash::dialog::qt {
namespace {

// One edit-control message in a form that can be written in a table. The parameters are signed so
// that -1 can stand there as it does in the platform's calls.
struct Message {
    UINT message;
    std::intptr_t wParam;
    std::intptr_t lParam;
    const char16_t* text;  // EM_REPLACESEL's replacement
};

Message SetSel(std::intptr_t start, std::intptr_t end) {
    return {EM_SETSEL, start, end, nullptr};
}
Message ReplaceSel(const char16_t* text) {
    return {EM_REPLACESEL, 0, 0, text};
}
Message ScrollCaret() {
    return {EM_SCROLLCARET, 0, 0, nullptr};
}

LRESULT Send(EditControl& control, const Message& m) {
    // EM_REPLACESEL carries a pointer to its text in lParam, so a non-null text takes the place of
    // the number. An empty string is still a pointer and is sent as a replacement that deletes the
    // selection.
    const LPARAM lParam = m.text ? reinterpret_cast<LPARAM>(m.text) : m.lParam;
    return control.SendMessageW(m.message, static_cast<WPARAM>(m.wParam), lParam);
}

std::u16string TextOf(EditControl& control) {
    // One unit more than the length makes room for the terminator, which the resize below cuts off
    // again. For an empty control the buffer has one unit and the result is empty.
    std::u16string text(static_cast<std::size_t>(control.GetWindowTextLengthW()) + 1, u'?');
    const int copied = control.GetWindowTextW(text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

struct Script {
    const char* name;
    const char16_t* initial;
    std::vector<Message> messages;
};

// Offsets count platform units: in line1 CR LF line2 the CR is unit 5, the LF unit 6 and the
// length 12, so replacing 5 to 7 removes the whole break. The log script splits a pair over two
// messages: 6 units plus a CR pair half make 8, the next three make 11, and selecting 0 to 11 then
// covers everything.
const Script kScripts[] = {
    {"SelectAllAndReplace", u"line1\r\nline2", {SetSel(0, -1), ReplaceSel(u"X")}},
    {"PastTheEndClamps", u"line1\r\nline2", {SetSel(3, 100), ReplaceSel(u"Y")}},
    {"ReversedEnds", u"line1\r\nline2", {SetSel(8, 2), ReplaceSel(u"Z")}},
    {"MinusOneDropsSelectionKeepsCaret",
     u"line1\r\nline2",
     {SetSel(2, 9), SetSel(-1, 0), ReplaceSel(u"W")}},
    {"NegativeStartIsTheEnd", u"line1\r\nline2", {SetSel(-5, 3), ReplaceSel(u"E")}},
    {"InsideALineBreak", u"line1\r\nline2", {SetSel(6, 6), ReplaceSel(u"Q")}},
    {"EndingInsideALineBreak", u"line1\r\nline2", {SetSel(0, 6), ReplaceSel(u"")}},
    {"ReplacingALineBreak", u"line1\r\nline2", {SetSel(5, 7), ReplaceSel(u"-")}},
    {"CaretFollowsEachReplacement",
     u"ab\r\ncd",
     {SetSel(4, 4), ReplaceSel(u"1"), ReplaceSel(u"2\r\n")}},
    {"AppendingAsTheLogDoes",
     u"note\r\n",
     {SetSel(6, 6), ScrollCaret(), ReplaceSel(u"a\r"), SetSel(8, 8), ReplaceSel(u"\nb\n"),
      SetSel(0, 11), ScrollCaret(), ReplaceSel(u"fresh\r\n")}},
    {"EmptyControl", u"", {SetSel(0, -1), ReplaceSel(u"x\r\ny"), SetSel(1, 2), ReplaceSel(u"")}},
};

class EditControlScriptTest : public ::testing::TestWithParam<Script> {
protected:
    // Sends the script to both controls, checking them against the
    // in-memory one after every message.
    void Check(QtEditControl& control, const std::function<std::u16string()>& shown) {
        // The in-memory control is the reference: it gets the same start text and messages, so the
        // scripts need no expected results of their own.
        MemoryEditControl expected;
        expected.SetWindowTextW(GetParam().initial);
        control.SetWindowTextW(GetParam().initial);
        int step = 0;
        for (const Message& m : GetParam().messages) {
            EXPECT_EQ(Send(control, m), Send(expected, m)) << "result of message " << step;
            // A wrong length ends the script here, since the offsets of later messages would then
            // mean different places in the two controls.
            ASSERT_EQ(control.GetWindowTextLengthW(), expected.GetWindowTextLengthW())
                << "after message " << step;
            EXPECT_EQ(TextOf(control), expected.text()) << "after message " << step;
            // What the widget shows is asked for anew after each message, which is why shown is a
            // function and not a string.
            EXPECT_EQ(shown(), DisplayForm(expected.text())) << "shown after message " << step;
            ++step;
        }
    }
};

TEST_P(EditControlScriptTest, LogWindowAnswersAsThePlatform) {
    QPlainTextEdit widget;
    QtLogEditControl control(widget);
    // The raw text is taken because toPlainText would turn the document's own separators into
    // newlines before the comparison.
    Check(control, [&widget] { return widget.document()->toRawText().toStdU16String(); });
}

TEST_P(EditControlScriptTest, PathBoxAnswersAsThePlatform) {
    QLineEdit widget;
    QtPathEditControl control(widget);
    // A line edit keeps line breaks as they are; nothing of the script types one.
    Check(control, [&widget] { return DisplayForm(widget.text().toStdU16String()); });
}

INSTANTIATE_TEST_SUITE_P(Scripts, EditControlScriptTest, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditControlTextTest, CopiesAtMostOneUnitLessThanAsked) {
    QPlainTextEdit logWidget;
    QtLogEditControl log(logWidget);
    QLineEdit pathWidget;
    QtPathEditControl path(pathWidget);
    for (QtEditControl* control :
         {static_cast<QtEditControl*>(&log), static_cast<QtEditControl*>(&path)}) {
        control->SetWindowTextW(u"ab\r\ncd");
        EXPECT_EQ(control->GetWindowTextLengthW(), 6);
        char16_t buffer[8];
        // The filler makes it visible which units a call has written and which it left alone.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        // Room for 5 units means 4 of text and the terminator: ab CR LF, and then nothing beyond
        // index 4.
        EXPECT_EQ(control->GetWindowTextW(buffer, 5), 4);
        EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"ab\r\n\0", 5));
        EXPECT_EQ(buffer[5], u'#');
        // With room for one unit just the terminator is written; with room for none, as below, the
        // buffer is not touched at all.
        EXPECT_EQ(control->GetWindowTextW(buffer, 1), 0);
        EXPECT_EQ(buffer[0], u'\0');
        buffer[0] = u'#';
        EXPECT_EQ(control->GetWindowTextW(buffer, 0), 0);
        EXPECT_EQ(buffer[0], u'#');
    }
}

TEST(LogEditControlTest, ShowsEachLineBreakOnceAndCountsItInPlatformUnits) {
    QPlainTextEdit widget;
    QtLogEditControl control(widget);
    // The first break arrives in two halves, CR at the end of one message and LF at the start of
    // the next, and must still show as one line break.
    for (const char16_t* message : {u"one\r", u"\ntwo\n", u"three\r\n", u"\r\n"}) {
        const auto length = control.GetWindowTextLengthW();
        // Like the dialog's log, this moves to the end by the platform's length, not by the
        // widget's position, which falls behind by one for each CR LF.
        control.SendMessageW(EM_SETSEL, static_cast<WPARAM>(length), length);
        control.SendMessageW(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(message));
    }
    EXPECT_EQ(control.Text(), u"one\r\ntwo\nthree\r\n\r\n");
    // The messages have 4 + 5 + 7 + 2 = 18 units. Three CR LF pairs show as one character each, so
    // the widget has 15.
    EXPECT_EQ(control.GetWindowTextLengthW(), 18);
    EXPECT_EQ(widget.toPlainText(), QStringLiteral("one\ntwo\nthree\n\n"));
    EXPECT_EQ(widget.textCursor().position(), widget.toPlainText().size());
}

TEST(LogEditControlTest, EachReplacementIsReported) {
    QPlainTextEdit widget;
    QtLogEditControl control(widget);
    int replaced = 0;
    control.onReplaced = [&replaced](std::u16string_view) { ++replaced; };
    control.SendMessageW(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"a"));
    control.SendMessageW(EM_SETSEL, 0, 1);
    control.SendMessageW(EM_SCROLLCARET, 0, 0);
    control.SendMessageW(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"b"));
    control.SetWindowTextW(u"c");
    // The two EM_REPLACESEL messages count. Selecting, scrolling and setting the whole text do not
    // call the hook.
    EXPECT_EQ(replaced, 2);
}

}  // namespace
}  // namespace splash::dialog::qt
