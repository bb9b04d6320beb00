// LogPrintf: to the console in headless mode, to the very end of the log
// window otherwise, with the roll-over past 10000 characters.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "system/app/MemoryEditControl.h"
#include "system/app/Resources.h"

namespace splash {
namespace {

using splash::testing::EngineFixture;
using splash::testing::FakePlatform;
using splash::testing::Utf8;
using Lines = std::vector<std::string>;

// An edit control that notes every question and message it receives, and
// otherwise behaves as the platform's.
class RecordingEditControl : public MemoryEditControl {
public:
    int GetWindowTextLengthW() override {
        const int length = MemoryEditControl::GetWindowTextLengthW();
        seen.push_back("length " + std::to_string(length));
        return length;
    }
    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case EM_SETSEL:
                seen.push_back("EM_SETSEL " + std::to_string(wParam) + "," + std::to_string(lParam));
                break;
            case EM_SCROLLCARET:
                seen.push_back("EM_SCROLLCARET " + std::to_string(wParam) + "," + std::to_string(lParam));
                break;
            case EM_REPLACESEL:
                seen.push_back("EM_REPLACESEL " + std::to_string(wParam) + "," +
                               Utf8(reinterpret_cast<const char16_t*>(lParam)));
                break;
            default:
                seen.push_back("message " + std::to_string(message));
        }
        return MemoryEditControl::SendMessageW(message, wParam, lParam);
    }
    Lines seen;
};

class RecordingLogWindow : public WindowlessDialogWindow {
public:
    EditControl* GetDlgItem(int id) override {
        return id == IDC_EDIT_LOG ? &recorder : WindowlessDialogWindow::GetDlgItem(id);
    }
    RecordingEditControl recorder;
};

// An interactive dialog whose log window records what it is sent.
class LogWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.OnInitDialog();
        Fill(0);
    }
    void Fill(std::size_t characters) {
        log().SetWindowTextW(std::u16string(characters, u'a').c_str());
        log().seen.clear();
    }
    RecordingEditControl& log() { return window.recorder; }

    FakePlatform platform;
    RecordingLogWindow window;
    SplashUpdateDialog dialog{platform, window};
};

struct Rollover {
    const char* name;
    std::size_t before;  // characters in the window before the message
    std::u16string message;
    Lines seen;
    std::u16string after;
};

void PrintTo(const Rollover& c, std::ostream* out) { *out << c.name; }

class Rollovers : public LogWindow, public ::testing::WithParamInterface<Rollover> {};

TEST_P(Rollovers, AppendOrReplaceByTheLengthBeforeTheMessage) {
    const Rollover& c = GetParam();
    Fill(c.before);
    dialog.LogPrintf(u"%s", c.message.c_str());
    EXPECT_EQ(log().seen, c.seen);
    EXPECT_EQ(Utf8(log().text()), Utf8(c.after));
    EXPECT_EQ(log().caret(), log().text().size());
    EXPECT_EQ(log().selectionStart(), log().selectionEnd());
}

INSTANTIATE_TEST_SUITE_P(
    LogPrintf, Rollovers,
    ::testing::Values(
        Rollover{"EmptyWindow", 0, u"first\n", {"length 0", "EM_SETSEL 0,0", "EM_SCROLLCARET 0,0", "EM_REPLACESEL 0,first\n"},
                 u"first\n"},
        Rollover{"Exactly10000IsAppendedTo", 10000, u"x\r\n",
                 {"length 10000", "EM_SETSEL 10000,10000", "EM_SCROLLCARET 0,0", "EM_REPLACESEL 0,x\r\n"},
                 std::u16string(10000, u'a') + u"x\r\n"},
        Rollover{"10001IsReplaced", 10001, u"x\r\n",
                 {"length 10001", "EM_SETSEL 10001,10001", "EM_SCROLLCARET 0,0", "EM_SETSEL 0,10001",
                  "EM_SCROLLCARET 0,0", "EM_REPLACESEL 0,x\r\n"},
                 u"x\r\n"},
        Rollover{"EmptyMessageMovesTheCaretOnly", 12, u"",
                 {"length 12", "EM_SETSEL 12,12", "EM_SCROLLCARET 0,0", "EM_REPLACESEL 0,"},
                 std::u16string(12, u'a')},
        Rollover{"EmptyMessageEmptiesAFullWindow", 10001, u"",
                 {"length 10001", "EM_SETSEL 10001,10001", "EM_SCROLLCARET 0,0", "EM_SETSEL 0,10001",
                  "EM_SCROLLCARET 0,0", "EM_REPLACESEL 0,"},
                 u""}),
    [](const ::testing::TestParamInfo<Rollover>& info) { return std::string(info.param.name); });

class LogText : public EngineFixture {};

TEST_F(LogText, MessageThatCrosses10000IsAppendedWholeAndTheNextStartsAfresh) {
    window.log().SetWindowTextW(std::u16string(9990, u'a').c_str());
    const std::u16string crossing(40, u'b');
    dialog.LogPrintf(u"%s", crossing.c_str());
    EXPECT_EQ(window.log().text(), std::u16string(9990, u'a') + crossing);

    dialog.LogPrintf(u"Nand_Init: block[%d] was marked as bad block.\r\n", 7);
    EXPECT_EQ(Log(), "Nand_Init: block[7] was marked as bad block.\r\n");
    dialog.LogPrintf(u"#");
    EXPECT_EQ(Log(), "Nand_Init: block[7] was marked as bad block.\r\n#");
}

TEST_F(LogText, AppendsAtTheEndWhateverTheUsersCaretAndSelection) {
    window.log().SetWindowTextW(u"abcdef");
    window.log().UserSelect(1, 3);
    dialog.LogPrintf(u"X");
    EXPECT_EQ(Log(), "abcdefX");

    window.log().UserSelect(0, 0);
    window.log().UserType(u"typed ");
    dialog.LogPrintf(u"Y");
    EXPECT_EQ(Log(), "typed abcdefXY");
    EXPECT_EQ(window.log().caret(), window.log().text().size());
}

TEST_F(LogText, UserTypedTextCountsTowardTheRollover) {
    window.log().SetWindowTextW(std::u16string(9996, u'a').c_str());
    window.log().UserSelect(0, 0);
    window.log().UserType(u"1234");  // 10000: not more than the limit yet
    dialog.LogPrintf(u"m");
    EXPECT_EQ(window.log().text().size(), 10001u);
    EXPECT_EQ(window.log().text().back(), u'm');

    window.log().UserSelect(0, 0);
    window.log().UserType(u"5");
    dialog.LogPrintf(u"n");
    EXPECT_EQ(Log(), "n");
}

TEST_F(LogText, PercentSignsFromAnArgumentArePrintedAsTheyAre) {
    dialog.LogPrintf(u"Nand_UpdateSplash: Open device file %s failed!\n", u"\\usbdisk\\100%d%s%%.bmp");
    EXPECT_EQ(Log(), "Nand_UpdateSplash: Open device file \\usbdisk\\100%d%s%%.bmp failed!\n");
    EXPECT_EQ(Utf8(dialog.LastMessage()), Log());
}

TEST_F(LogText, ReturnsTheCountOrMinusOneWhenCut) {
    const std::u16string whole(1023, u'w');
    EXPECT_EQ(dialog.LogPrintf(u"%s", whole.c_str()), 1023);
    EXPECT_EQ(window.log().text(), whole);

    ClearLog();
    const std::u16string longer = std::u16string(1022, u'l') + u"\U0001F600tail";
    EXPECT_EQ(dialog.LogPrintf(u"%s", longer.c_str()), -1);
    EXPECT_EQ(window.log().text(), std::u16string(1022, u'l'));

    ClearLog();
    EXPECT_EQ(dialog.LogPrintf(u"%d|0x%x|%s\n", -12, 0xABCu, u"宋体"), 13);
    EXPECT_EQ(Log(), "-12|0xabc|宋体\n");
}

// Headless: the console alone.
class ConsoleLog : public ::testing::Test {
protected:
    void SetUp() override {
        platform.SetCommandLine(u" ");
        dialog.OnInitDialog();
        ASSERT_TRUE(dialog.IsConsole());
        platform.console.clear();
        platform.ClearCalls();
    }
    FakePlatform platform;
    WindowlessDialogWindow window;
    SplashUpdateDialog dialog{platform, window};
};

TEST_F(ConsoleLog, WritesTheFormattedTextOnceAndLeavesTheWindowAlone) {
    EXPECT_EQ(dialog.LogPrintf(u"Nand_UpdateSplash: size of %s = %s bytes\n", u"\\usbdisk\\50%d%%.bmp", u"12"), 58);
    dialog.LogPrintf(u"update->");
    dialog.LogPrintf(u"#");
    dialog.LogPrintf(u"");
    EXPECT_EQ(Utf8(platform.console), "Nand_UpdateSplash: size of \\usbdisk\\50%d%%.bmp = 12 bytes\nupdate->#");
    EXPECT_EQ(platform.CallsNamed({"WriteConsole"}),
              (Lines{"WriteConsole(\"Nand_UpdateSplash: size of \\usbdisk\\50%d%%.bmp = 12 bytes\n\")",
                     "WriteConsole(\"update->\")", "WriteConsole(\"#\")", "WriteConsole(\"\")"}));
    EXPECT_EQ(window.log().text(), u"");
    EXPECT_EQ(window.log().scrollCaretCount(), 0);
}

TEST_F(ConsoleLog, LongMessagesAreCutAsInTheWindow) {
    const std::u16string longer(1500, u'c');
    EXPECT_EQ(dialog.LogPrintf(u"%s", longer.c_str()), -1);
    EXPECT_EQ(platform.console, std::u16string(1023, u'c'));
}

}  // namespace
}  // namespace splash
