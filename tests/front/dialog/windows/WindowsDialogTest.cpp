// The dialog as the Windows dialog manager creates it from template 102, driven by messages.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowsDialogFixture.h"
#include "system/app/DialogTemplate.h"

namespace splash::dialog::windows::test {
namespace {

// Creates the dialog on the scripted platform, drives it with messages and compares what the
// controls, the log and the platform's records then show. A test hands its steps to Inspect, which
// ends the dialog with OK after them, or to Run, where the steps or what they post must end it;
// only the headless test calls DoModal itself. Hooks such as board.onCreateFile,
// window.fileChooser and window.holdForWork are how a test looks inside a run, so they are set
// before the dialog starts. What the platform recorded is mostly checked once the dialog has
// ended.
constexpr std::uint32_t kWsExClientEdge = 0x00000200;



class WindowsDialogTest : public WindowsDialogFixture {
protected:
    void SetUp() override { board.PutFile(u"\\usbdisk\\logo.bmp", splash::testing::DialogPicture()); }

    void ExpectPictureOnFlash() { splash::testing::ExpectDialogPictureOnFlash(board); }
};

TEST_F(WindowsDialogTest, ControlsAreTheTemplatesWithTheirIdsClassesStylesAndPlaces) {
    Inspect([this] {
        const calls::WindowHandle dialogWindow = window.window();
        char16_t caption[64] = {};
        calls::GetText(dialogWindow, caption, 64);
        EXPECT_EQ(std::u16string(caption), u"开机图片修改程序");
        EXPECT_EQ(calls::Style(dialogWindow) & (WS_CAPTION | WS_SYSMENU | WS_POPUP),
                  WS_CAPTION | WS_SYSMENU | WS_POPUP);
        EXPECT_TRUE(calls::ExtendedStyle(dialogWindow) & WS_EX_APPWINDOW);

        const calls::Rect client = calls::ClientRect(dialogWindow);
        // The template measures in dialog units, which depend on the dialog's font. Mapping 228 by
        // 119 through the dialog itself gives the pixels to expect whatever the font is.
        const calls::Rect size = calls::MapDialogRect(dialogWindow, {0, 0, 228, 119});
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);

        const char16_t* classNames[] = {u"Button", u"Edit", u"Edit", u"Static"};
        for (const ControlTemplate& control : SplashUpdateDialogTemplate().controls) {
            SCOPED_TRACE(control.id);
            const calls::WindowHandle item = Item(control.id);
            // A failed ASSERT returns from this lambda only. Inspect's wrapper still ends the
            // dialog afterwards, so a missing control does not leave the modal loop running.
            ASSERT_NE(item, nullptr);
            // Both sides are cut to 16 bits, the width of an id in the template, so an id of -1
            // and one of 65535 compare equal.
            EXPECT_EQ(static_cast<std::uint16_t>(calls::DialogItemId(item)),
                      static_cast<std::uint16_t>(control.id));
            const int kind = static_cast<int>(control.kind);
            // Kind 3 is looked up as Static and kind 0 as Button; the other kinds, 1 and 2, share
            // the Edit entry at index 1.
            EXPECT_EQ(calls::ClassName(item), classNames[kind == 3 ? 3 : kind == 0 ? 0 : 1]);
            // An edit control draws a border as the sunken client edge of its time.
            const bool bordered = (calls::Style(item) & WS_BORDER) ||
                                  (calls::ExtendedStyle(item) & kWsExClientEdge);
            EXPECT_EQ(bordered, (control.style & WS_BORDER) != 0);
            // Only the bits the template asks for must be present; bits the system adds on its own
            // do not fail the test. WS_BORDER is left out on both sides because the check above
            // accepts either form of border.
            EXPECT_EQ(calls::Style(item) & control.style & ~WS_BORDER, control.style & ~WS_BORDER)
                << std::hex << calls::Style(item);
            // The template gives a corner and a size, while a Rect holds edges, so the right edge
            // is x + cx and the bottom one y + cy.
            const calls::Rect expected = calls::MapDialogRect(
                dialogWindow,
                {control.x, control.y, control.x + control.cx, control.y + control.cy});
            const calls::Rect actual = calls::RectInParent(item);
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
            EXPECT_EQ(actual.right, expected.right);
            EXPECT_EQ(actual.bottom, expected.bottom);
        }
        // The log is an editable multi-line edit control: the user may type into it.
        EXPECT_FALSE(calls::Style(Item(IDC_EDIT_LOG)) & ES_READONLY);
        // The platform gives the focus to the first control in tab order.
        EXPECT_EQ(calls::Focus(), Item(IDC_BUTTON_BROWSE));
    });
}

// A modal frame of the template's size: neither a maximise box nor a frame to
// resize by. A screen reader names the path box by the label just before it.
TEST_F(WindowsDialogTest, NoMaximiseBoxAndThePathBoxNamedByItsLabel) {
    constexpr std::uint32_t kWsMaximizeBox = 0x00010000;
    constexpr std::uint32_t kWsThickFrame = 0x00040000;
    Inspect([this] {
        EXPECT_EQ(calls::Style(window.window()) & (kWsMaximizeBox | kWsThickFrame), 0u)
            << std::hex << calls::Style(window.window());
        // Together the three checks fix the order of the siblings as Browse, label, path box,
        // Update. Moving a control in the template breaks them.
        EXPECT_EQ(calls::PreviousSibling(Item(IDC_EDIT_PATH)), Item(IDC_STATIC));
        // The label takes no focus, so the order of Tab stays the template's.
        EXPECT_EQ(calls::PreviousSibling(Item(IDC_STATIC)), Item(IDC_BUTTON_BROWSE));
        EXPECT_EQ(calls::PreviousSibling(Item(IDC_BUTTON_UPDATE)), Item(IDC_EDIT_PATH));
    });
}

TEST_F(WindowsDialogTest, StartShowsTheUsageNoteAndTheIconBothWays) {
    Inspect([this] {
        EXPECT_EQ(LogText(), kUsageNote);
        // The third argument of WM_GETICON picks the icon: 1 asks for the large one, 0 for the
        // small one.
        const auto big = static_cast<calls::IconHandle>(calls::Send(window.window(), kWmGetIcon, 1, 0));
        const auto small = static_cast<calls::IconHandle>(calls::Send(window.window(), kWmGetIcon, 0, 0));
        EXPECT_NE(big, 0u) << "icon 128 is among the program's resources";
        EXPECT_EQ(small, big) << "the one icon, sent as the large and the small one";
        EXPECT_EQ(calls::IconWidth(big), 32);
        EXPECT_EQ(static_cast<calls::IconHandle>(window.icons().bigIcon), big);
    });
}

TEST_F(WindowsDialogTest, UpdateWritesThePictureAndTheLogHoldsEveryMessageAsPrinted) {
    Inspect([this] {
        SetPath(u"\\USBDisk\\Logo.BMP");
        Click(IDC_BUTTON_UPDATE);
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + kWrittenMessages);
        // The run lower-cases its own copy; the box keeps what was typed.
        EXPECT_EQ(window.path()->Text(), u"\\USBDisk\\Logo.BMP");
        EXPECT_FALSE(window.updateRunning());
        for (int id : {IDC_BUTTON_BROWSE, IDC_EDIT_PATH, IDC_BUTTON_UPDATE, IDC_EDIT_LOG}) {
            EXPECT_TRUE(calls::IsEnabled(Item(id))) << id;
        }
    });
    // Exactly one open is recorded, and under the lower-cased name, although the box still shows
    // the capitals.
    ASSERT_EQ(board.createFileNames, std::vector<std::u16string>{u"\\usbdisk\\logo.bmp"});
    ExpectPictureOnFlash();
}

TEST_F(WindowsDialogTest, TwoUpdatesAppendAndAnEmptyBoxAsksForAPath) {
    Inspect([this] {
        // The box is still empty here, so this click gives kBadParameter; the two after it each
        // write the picture. The log must hold the three results in that order.
        Click(IDC_BUTTON_UPDATE);
        SetPath(u"\\usbdisk\\logo.bmp");
        Click(IDC_BUTTON_UPDATE);
        Click(IDC_BUTTON_UPDATE);
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + kBadParameter + kWrittenMessages +
                                 kWrittenMessages);
    });
    // The refused click erased nothing: the two entries come from the two updates that had a path.
    EXPECT_EQ(board.flash.erased.size(), 2u);
}

TEST_F(WindowsDialogTest, MessagesGoToTheEndWhateverTheUserSelected) {
    Inspect([this] {
        // Selects the first three characters of the usage note. A message put in at the selection
        // would replace them, and the comparison below would fail.
        calls::Send(Item(IDC_EDIT_LOG), EM_SETSEL, 0, 3);
        Click(IDC_BUTTON_UPDATE);
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + kBadParameter);
    });
}

TEST_F(WindowsDialogTest, AFullLogStartsAfreshInTheRealControl) {
    Inspect([this] {
        // The log after the click must hold the new message alone, with neither these characters
        // nor the usage note before it.
        const std::u16string full(10001, u'x');
        calls::SetText(Item(IDC_EDIT_LOG), full.c_str());
        // Makes sure the control took the text whole; a shortened one would not test a full log.
        ASSERT_EQ(window.log()->GetWindowTextLengthW(), 10001);
        Click(IDC_BUTTON_UPDATE);
        EXPECT_EQ(LogText(), kBadParameter);
    });
}

TEST_F(WindowsDialogTest, OnlyTheFirst259CharactersOfTheBoxReachTheRun) {
    const std::u16string first259 = u"\\usbdisk\\" + std::u16string(246, u'a') + u".bmp";
    Inspect([this, &first259] {
        SetPath(first259 + std::u16string(41, u'z'));
        ASSERT_EQ(window.path()->GetWindowTextLengthW(), 300);
        Click(IDC_BUTTON_UPDATE);
    });
    // No file of this name was put on the board. The attempt to open it is recorded all the same,
    // and that shows the path as the run received it.
    EXPECT_EQ(board.createFileNames, std::vector<std::u16string>{first259});
}

TEST_F(WindowsDialogTest, WhileTheUpdateRunsTheControlsAreDisabledAndTheLogShowsProgress) {
    // A snapshot of the controls in the middle of a run. Click returns only after the update is
    // over, so the states are stored here and compared once the dialog has ended.
    struct Seen {
        bool browse, path, update, log;
        std::u16string logText;
    };
    std::vector<Seen> seen;
    // Called when the run opens the picture, which is after the controls were disabled and the
    // first progress line was logged. An update started by the posted click would come through
    // here again and add a second entry to `seen`.
    board.onCreateFile = [this, &seen] {
        seen.push_back({calls::IsEnabled(Item(IDC_BUTTON_BROWSE)), calls::IsEnabled(Item(IDC_EDIT_PATH)),
                        calls::IsEnabled(Item(IDC_BUTTON_UPDATE)), calls::IsEnabled(Item(IDC_EDIT_LOG)),
                        LogText()});
        // A click that arrives meanwhile waits in the queue; it is dropped, not run afterwards.
        calls::Post(Item(IDC_BUTTON_UPDATE), kWmLButtonDown, 1, 0);
        calls::Post(Item(IDC_BUTTON_UPDATE), kWmLButtonUp, 0, 0);
    };
    Run([this] {
        SetPath(u"\\usbdisk\\logo.bmp");
        Click(IDC_BUTTON_UPDATE);
        calls::EndDialog(window.window(), IDOK);
    });
    ASSERT_EQ(seen.size(), 1u) << "one update: the click during it was dropped";
    EXPECT_FALSE(seen[0].browse);
    EXPECT_FALSE(seen[0].path);
    EXPECT_FALSE(seen[0].update);
    EXPECT_TRUE(seen[0].log) << "the log keeps showing the run";
    const std::u16string soFar = u"start to update splash...\n";
    // Only the end of the log is compared, since the usage note stands before the progress line.
    EXPECT_EQ(seen[0].logText.substr(seen[0].logText.size() - soFar.size()), soFar);
}

// OK and Cancel are the framework's: Enter where no push button has the
// focus, Escape, the close box.
TEST_F(WindowsDialogTest, EnterEscapeAndTheCloseBoxEndTheDialog) {
    const struct {
        int target;  // a control's id, or 0 for the dialog itself
        unsigned message;
        std::uintptr_t key;
        int result;
    } cases[] = {
        {IDC_EDIT_PATH, kWmKeyDown, kVkReturn, IDOK},
        {IDC_EDIT_PATH, kWmKeyDown, kVkEscape, IDCANCEL},
        {0, kWmClose, 0, IDCANCEL},
    };
    for (const auto& [target, message, key, result] : cases) {
        SCOPED_TRACE(target);
        // C++17 does not let a lambda capture a structured binding by name, so each one is copied
        // into a capture of the same name.
        const int answered = Run([this, target = target, message = message, key = key] {
            const calls::WindowHandle to = target == 0 ? window.window() : Item(target);
            calls::SetFocus(to);
            // The message is posted, not sent, so that it passes through the modal loop, where the
            // dialog manager turns Enter into IDOK and Escape into IDCANCEL. A key sent straight
            // to the edit control would skip that. The steps return with the dialog still open,
            // and the message has to end it.
            calls::Post(to, message, key, 0);
        });
        EXPECT_EQ(answered, result);
    }
    EXPECT_TRUE(board.createFileNames.empty()) << "no update ran";
}

TEST_F(WindowsDialogTest, EnterOnAButtonPressesIt) {
    Run([this] {
        // The focus decides what Enter does: on a button it presses that button, while in the path
        // box it ends the dialog with IDOK, as the cases of the test before show.
        calls::SetFocus(Item(IDC_BUTTON_UPDATE));
        calls::Post(Item(IDC_BUTTON_UPDATE), kWmKeyDown, kVkReturn, 0);
        window.whileShown = [this] {
            EXPECT_EQ(LogText(), std::u16string(kUsageNote) + kBadParameter);
            calls::EndDialog(window.window(), IDOK);
        };
        calls::PostSteps(window.window());
    });
}

TEST_F(WindowsDialogTest, BrowseFillsTheBoxWithTheDevicesNameOfTheChosenFile) {
    std::vector<calls::OpenFileRequest> requests;
    // Takes the place of the fixture's chooser, which fails the test when it is opened. It keeps
    // the request for the checks below and answers with a full path of the host.
    window.fileChooser = [&requests](const calls::OpenFileRequest& request, std::u16string& chosen) {
        requests.push_back(request);
        chosen = u"Z:\\host\\board\\usbdisk\\图片\\Logo.BMP";
        return IDOK;
    };
    std::vector<std::string> translated;
    // Stands between the chooser and the box: it gets the host's path as UTF-8 and returns the
    // device's name, which is what the box must show.
    window.toDevicePath = [&translated](const std::string& hostPath) {
        translated.push_back(hostPath);
        return std::u16string(u"\\USBDisk\\图片\\Logo.BMP");
    };
    Inspect([this] {
        // Text already in the box shows that Browse replaces it and does not add to it.
        SetPath(u"typed");
        Click(IDC_BUTTON_BROWSE);
        EXPECT_EQ(window.path()->Text(), u"\\USBDisk\\图片\\Logo.BMP");
        EXPECT_EQ(LogText(), kUsageNote) << "Browse logs nothing";
    });
    ASSERT_EQ(requests.size(), 1u);
    using namespace std::string_literals;
    // The filter is a label and a pattern, each ended by a null, with one more null to close the
    // list. The s suffix keeps all 11 characters; as a plain C string the literal would end after
    // bmp.
    EXPECT_EQ(requests[0].filter, u"bmp\0*.bmp\0\0"s);
    EXPECT_EQ(requests[0].initialDirectory, u"Z:\\host\\board\\usbdisk");
    EXPECT_EQ(requests[0].flags, OFN_FILEMUSTEXIST);
    EXPECT_EQ(requests[0].defaultExtension, u"");
    EXPECT_EQ(requests[0].fileName, u"");
    EXPECT_NE(requests[0].owner, nullptr) << "owned by the dialog";
    // The escaped bytes are the UTF-8 form of the folder name 图片 in the chooser's answer.
    EXPECT_EQ(translated, std::vector<std::string>{"Z:\\host\\board\\usbdisk\\\xE5\x9B\xBE\xE7\x89\x87\\Logo.BMP"});
}

TEST_F(WindowsDialogTest, BrowseCancelledLeavesTheBox) {
    window.fileChooser = [](const calls::OpenFileRequest&, std::u16string&) { return IDCANCEL; };
    Inspect([this] {
        SetPath(u"typed");
        Click(IDC_BUTTON_BROWSE);
        EXPECT_EQ(window.path()->Text(), u"typed");
    });
}

TEST_F(WindowsDialogTest, AHoldRefusedIsToldInTheLogAndTheUpdateNotRun) {
    int holds = 0;
    // The dialog asks for a hold once when it starts and again for the update. The first must
    // succeed or the dialog would not get as far as the click; the second throws, and the text of
    // the exception becomes the line in the log.
    window.holdForWork = [&holds](const dialog::WorkWait&) -> std::shared_ptr<void> {
        if (++holds == 1) return std::make_shared<int>(0);  // the start
        throw std::runtime_error("the board is busy");
    };
    Inspect([this] {
        SetPath(u"\\usbdisk\\logo.bmp");
        Click(IDC_BUTTON_UPDATE);
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + u"[splash-update] the board is busy\r\n");
        // The controls must come back after a refusal too, or the user could not try again.
        EXPECT_TRUE(calls::IsEnabled(Item(IDC_BUTTON_UPDATE)));
    });
    EXPECT_TRUE(board.createFileNames.empty());
}

// The same sentence twice: as the hold reports it, and as the log shows it with its prefix and
// line end. Change both together.
constexpr char kWaiting[] = "board B is in use by splash-board (process 4711); waiting up to 30 s for it";
constexpr char16_t kWaitingLine[] =
    u"[splash-update] board B is in use by splash-board (process 4711); waiting up to 30 s for it\r\n";

// A board another program holds, as the hold meets it: the wait is told, and
// then asked after between its tries until the window lets it go on
// `freedAfter` tries, or gives it up (closed meanwhile).
struct BusyBoard {
    // The default is a bound: if the window never gave up, the loop would end after 1000 tries
    // with givenUp still false, and the test would fail instead of hanging.
    int freedAfter = 1000;
    int asked = 0;
    bool givenUp = false;
    // Runs once per hold, after the wait was told and before the first try, so it sees the window
    // as the user does while waiting.
    std::function<void()> whileWaiting;

    // With freedAfter at 3 and nobody closing, keepWaiting is asked three times and the hold is
    // then given. With the dialog closed, the first answer of false sets givenUp and throws,
    // leaving `asked` at 1.
    std::shared_ptr<void> Hold(const dialog::WorkWait& wait) {
        wait.busy(kWaiting);
        if (whileWaiting) whileWaiting();
        while (asked < freedAfter) {
            ++asked;
            if (!wait.keepWaiting()) {
                givenUp = true;
                throw std::runtime_error(
                    "board B is busy: splash-board (process 4711) is using it; set SPLASH_BOARD_WAIT=SECONDS to wait longer");
            }
        }
        return std::make_shared<int>(0);
    }
};

// Pressing Update on a busy board: the wait shows in the log at once, under
// the busy look, and the close box ends it and the dialog; nothing is opened.
TEST_F(WindowsDialogTest, TheWaitForABusyBoardShowsAtOnceAndTheCloseBoxEndsIt) {
    int holds = 0;
    BusyBoard busy;
    busy.whileWaiting = [this] {
        EXPECT_EQ(LogText(), std::u16string(kUsageNote) + kWaitingLine);
        EXPECT_FALSE(calls::IsEnabled(Item(IDC_BUTTON_UPDATE)));
        // Posted, so it waits in the queue until the window takes its messages during the wait.
        // That the very first keepWaiting answers false is checked below by `asked` being 1.
        calls::Post(window.window(), kWmClose, 0, 0);
    };
    window.holdForWork = [&](const dialog::WorkWait& wait) -> std::shared_ptr<void> {
        if (++holds == 1) return std::make_shared<int>(0);  // the start
        return busy.Hold(wait);
    };
    // The steps do not end the dialog themselves; the close box posted during the wait has to do
    // it, and IDCANCEL shows that it did.
    const int result = Run([this] {
        SetPath(u"\\usbdisk\\logo.bmp");
        Click(IDC_BUTTON_UPDATE);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(busy.givenUp);
    EXPECT_EQ(busy.asked, 1);
    EXPECT_TRUE(board.createFileNames.empty());
}

// A dialog that starts on a busy board shows itself with the wait at once;
// the usage note follows once the board is free. Closed during the wait, it
// ends there, and the shell setting is not written.
TEST_F(WindowsDialogTest, ADialogStartingOnABusyBoardShowsTheWait) {
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "closed while waiting" : "the board let go");
        // Both passes use the same platform. Clearing the values makes an empty registry at the
        // end mean that this start wrote none.
        board.registryValues.clear();
        BusyBoard busy;
        busy.freedAfter = 3;
        busy.whileWaiting = [this, close] {
            EXPECT_TRUE(calls::IsVisible(window.window()));
            EXPECT_EQ(LogText(), kWaitingLine);
            if (close) calls::Post(window.window(), kWmClose, 0, 0);
        };
        int holds = 0;
        window.holdForWork = [&](const dialog::WorkWait& wait) -> std::shared_ptr<void> {
            // Only the hold taken at the start meets the busy board; later ones are given at once.
            if (++holds > 1) return std::make_shared<int>(0);
            return busy.Hold(wait);
        };
        std::u16string shown;
        const int result = Run([this, &shown] {
            shown = LogText();
            calls::EndDialog(window.window(), IDOK);
        });
        EXPECT_EQ(result, close ? IDCANCEL : IDOK);
        EXPECT_EQ(busy.givenUp, close);
        // Closed during the wait, the dialog never reaches the steps, so `shown` keeps its empty
        // start value. Otherwise the line about the wait comes first and the usage note after it.
        EXPECT_EQ(shown, close ? u"" : std::u16string(kWaitingLine) + kUsageNote);
        EXPECT_EQ(board.registryValues.empty(), close);
    }
}

// Headless, the dialog hides itself and quits once the run is over; the
// quit request the modal loop posts again does not end the next dialog.
TEST_F(WindowsDialogTest, HeadlessRunQuitsAndLeavesNoQuitRequestBehind) {
    // A path on the command line makes the run headless; the empty one set further down makes the
    // next dialog interactive again.
    board.SetCommandLine(u"\\usbdisk\\logo.bmp");
    // Before the run starts the window is hidden, at 0,0 with no size, a tool window.
    std::vector<std::string> windowDuringRun;
    // Opening the picture is the moment when the test can look at the window during the headless
    // run. Its state is put into one string, so that a single comparison shows every difference.
    board.onCreateFile = [this, &windowDuringRun] {
        const calls::WindowHandle hidden = window.window();
        const calls::Rect at = calls::RectInParent(hidden);
        const std::uint32_t extended = calls::ExtendedStyle(hidden);
        windowDuringRun.push_back(
            std::string(calls::IsVisible(hidden) ? "visible" : "hidden") + " " +
            std::to_string(at.left) + "," + std::to_string(at.top) + " " +
            std::to_string(at.right - at.left) + "x" + std::to_string(at.bottom - at.top) +
            ((extended & WS_EX_TOOLWINDOW) ? " tool" : "") + ((extended & WS_EX_APPWINDOW) ? " app" : ""));
    };
    bool stepsRan = false;
    window.whileShown = [&stepsRan] { stepsRan = true; };
    // Called directly because Run would put its own steps and closer in place of the whileShown
    // set above.
    dialog.DoModal();
    EXPECT_FALSE(stepsRan) << "the dialog ended before its loop took any message";
    EXPECT_EQ(windowDuringRun, std::vector<std::string>{"hidden 0,0 0x0 tool"});
    board.onCreateFile = nullptr;
    EXPECT_EQ(window.QuitCode(), 0);
    EXPECT_EQ(board.console, kWrittenMessages);
    ExpectPictureOnFlash();

    board.SetCommandLine(u"");
    window.whileShown = nullptr;
    // A second dialog on the same window object. A quit request left in the queue would end its
    // loop before the steps ran, and `shown` would stay false.
    SplashUpdateDialog interactive(board, window);
    bool shown = false;
    window.whileShown = [this, &shown] {
        shown = true;
        calls::EndDialog(window.window(), IDOK);
    };
    EXPECT_EQ(interactive.DoModal(), IDOK);
    EXPECT_EQ(window.QuitCode(), 0);
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace splash::dialog::windows::test
