// The dialog's logic through the window-less window: the two modes, the
// shell setting, the Update and Browse buttons, and the application around it.
#include <cstdint>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "system/app/Resources.h"
#include "system/app/SplashUpdateApp.h"

namespace splash {
namespace {

using splash::testing::FakePlatform;
using splash::testing::PicturePattern;
using splash::testing::Utf8;
using Lines = std::vector<std::string>;

const std::string kUsageNote =
    "注意：\r\n"
    "1.必须选择USBDisk目录下的图片文件。\r\n"
    "2.必须选择8bit的bmp图片。\r\n"
    "3.系统分辨率将调整为开机图片分辨率，请选择适合屏幕显示的分辨率的图片。\r\n";
const std::string kShouldBeLike = "The input parameter should be like <\\usbdisk\\xxx.bmp>\n";

const std::u16string kShell = u"Software\\Microsoft\\Shell";
const std::u16string kExplorer = u"Software\\Microsoft\\Shell\\FileExplorer";
const std::u16string kSettings = u"Software\\Microsoft\\Shell\\FileExplorer\\Settings";

// A log window that puts each message it receives on the platform's record,
// so that the order of window work and platform calls shows in one list.
class TimelineEdit : public MemoryEditControl {
public:
    explicit TimelineEdit(FakePlatform& platform) : platform_(platform) {}
    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == EM_REPLACESEL) {
            platform_.calls.push_back({"Window", "Log(\"" + Utf8(reinterpret_cast<const char16_t*>(lParam)) + "\")"});
        }
        return MemoryEditControl::SendMessageW(message, wParam, lParam);
    }

private:
    FakePlatform& platform_;
};

// The window-less window, with what the dialog asks of it on the platform's record.
class TimelineWindow : public WindowlessDialogWindow {
public:
    explicit TimelineWindow(FakePlatform& platform) : platform_(platform), timelineLog_(platform) {}

    EditControl* GetDlgItem(int id) override {
        return id == IDC_EDIT_LOG ? &timelineLog_ : WindowlessDialogWindow::GetDlgItem(id);
    }
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override {
        Note("SetWindowPos(" + std::to_string(static_cast<std::intptr_t>(insertAfter)) + ", " +
             std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(cx) + ", " +
             std::to_string(cy) + ", " + std::to_string(flags) + ")");
        return WindowlessDialogWindow::SetWindowPos(insertAfter, x, y, cx, cy, flags);
    }
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags) override {
        Note("ModifyStyleEx(" + std::to_string(remove) + ", " + std::to_string(add) + ", " + std::to_string(flags) + ")");
        return WindowlessDialogWindow::ModifyStyleEx(remove, add, flags);
    }
    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) override {
        Note("SendMessageW(" + std::to_string(message) + ", " + std::to_string(wParam) + ", " +
             std::to_string(lParam) + ")");
        return WindowlessDialogWindow::SendMessageW(message, wParam, lParam);
    }
    void PostQuitMessage(int exitCode) override {
        Note("PostQuitMessage(" + std::to_string(exitCode) + ")");
        WindowlessDialogWindow::PostQuitMessage(exitCode);
    }
    int RunFileDialog(const FileDialogSettings& settings, std::u16string& chosenPath) override {
        Note("RunFileDialog");
        return WindowlessDialogWindow::RunFileDialog(settings, chosenPath);
    }
    MemoryEditControl& log() { return timelineLog_; }

private:
    void Note(std::string text) { platform_.calls.push_back({"Window", std::move(text)}); }
    FakePlatform& platform_;
    TimelineEdit timelineLog_;
};

// WM_SETICON is 0x80 and HWND_NOTOPMOST -2; SWP_HIDEWINDOW 0x80, WS_EX_APPWINDOW
// 0x40000 and WS_EX_TOOLWINDOW 0x80.
const std::string kHide = "SetWindowPos(-2, 0, 0, 0, 0, 128)";
const std::string kToolWindow = "ModifyStyleEx(262144, 128, 0)";
const std::string kBigIcon = "SendMessageW(128, 1, 128)";
const std::string kSmallIcon = "SendMessageW(128, 0, 128)";

// The shell setting when no key exists yet.
const Lines kShellSettingCreated{
    "RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell, 0, 0xf003f, ptr) -> 2",
    "RegCreateKeyExW(HKCU, Software\\Microsoft\\Shell, 0, null, 0, 0xf003f, null, ptr, ptr) -> 0 [0x9000]",
    "RegCloseKey(0x9000) -> 0",
    "RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer, 0, 0xf003f, ptr) -> 2",
    "RegCreateKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer, 0, null, 0, 0xf003f, null, ptr, ptr) -> 0 [0x9001]",
    "RegCloseKey(0x9001) -> 0",
    "RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer\\Settings, 0, 0xf003f, ptr) -> 2",
    "RegCreateKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer\\Settings, 0, null, 0, 0xf003f, null, ptr, ptr) -> 0 [0x9002]",
    "RegSetValueExW(0x9002, ShowExt, 0, 4, {01 00 00 00}, 4) -> 0",
    "RegCloseKey(0x9002) -> 0",
};

Lines Concat(Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class Dialog : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(platform.faults, Lines{});
        EXPECT_EQ(platform.OpenKeys(), Lines{});
        EXPECT_EQ(platform.OpenHandles(), Lines{});
        EXPECT_EQ(platform.LiveAllocations(), 0u);
    }
    // Calls of the platform and the window alike, allocator and mappings aside.
    Lines Timeline() const {
        Lines timeline;
        for (const FakePlatform::Call& call : platform.calls) {
            if (call.name != "Allocate" && call.name != "Release" && call.name != "MapTargetBuffer" &&
                call.name != "UnmapTargetBuffer") {
                timeline.push_back(call.text);
            }
        }
        return timeline;
    }
    std::string Log() { return Utf8(window.log().text()); }
    void PutPicture() { platform.PutFile(u"\\usbdisk\\logo.bmp", PicturePattern(1000)); }

    FakePlatform platform;
    TimelineWindow window{platform};
    SplashUpdateDialog dialog{platform, window};
};

// ---- Headless -----------------------------------------------------------------

TEST_F(Dialog, HeadlessHidesTheWindowBeforeTheRunAndPostsTheOutcome) {
    platform.SetCommandLine(u" ");
    EXPECT_EQ(dialog.OnInitDialog(), TRUE);

    EXPECT_EQ(Timeline(), Concat({"GetCommandLineW() -> \" \"", kHide, kToolWindow,
                                  "WriteConsole(\"" + kShouldBeLike + "\")", "PostQuitMessage(1)", kBigIcon,
                                  kSmallIcon},
                                 kShellSettingCreated));
    EXPECT_TRUE(dialog.IsConsole());
    ASSERT_TRUE(window.placement().has_value());
    EXPECT_EQ(window.placement()->insertAfter, HWND_NOTOPMOST);
    EXPECT_EQ(window.placement()->x, 0);
    EXPECT_EQ(window.placement()->y, 0);
    EXPECT_EQ(window.placement()->cx, 0);
    EXPECT_EQ(window.placement()->cy, 0);
    EXPECT_EQ(window.placement()->flags, SWP_HIDEWINDOW);
    EXPECT_EQ(window.extendedStyle(), WS_EX_CAPTIONOKBTN | WS_EX_TOOLWINDOW);
    EXPECT_EQ(window.QuitCode(), 1);
    EXPECT_EQ(Utf8(platform.console), kShouldBeLike);
    EXPECT_EQ(Log(), "") << "the log window stays empty and shows no usage note";
}

TEST_F(Dialog, HeadlessSuccessPostsZeroAndPrintsTheWholeRun) {
    PutPicture();
    platform.SetCommandLine(u"\\USBDISK\\Logo.BMP");
    dialog.OnInitDialog();

    EXPECT_EQ(window.QuitCode(), 0);
    EXPECT_TRUE(window.quitPosted());
    const std::string console = Utf8(platform.console);
    EXPECT_EQ(console.rfind("FMD_GetInfo: Get NandFlash Info successfully\r\n", 0), 0u);
    EXPECT_EQ(console.substr(console.find("start to update")),
              "start to update splash...\n"
              "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 1000 bytes\n"
              "update->#\n"
              "Update is done, reset the system please.\n");
    EXPECT_EQ(console.find("注意"), std::string::npos);
    // The run was handed the platform's own command line, which it lower-cased.
    EXPECT_EQ(Utf8(platform.CommandLine()), "\\usbdisk\\logo.bmp");
    EXPECT_EQ(Log(), "");
    // The shell setting comes after the run.
    const Lines timeline = Timeline();
    EXPECT_EQ(Lines(timeline.end() - 13, timeline.end()),
              Concat({"PostQuitMessage(0)", kBigIcon, kSmallIcon}, kShellSettingCreated));
}

TEST_F(Dialog, HeadlessCommandLineIsTakenWholeQuotesAndAll) {
    platform.SetCommandLine(u"\"\\usbdisk\\logo.bmp\"");
    dialog.OnInitDialog();
    EXPECT_EQ(Utf8(platform.console), "The input parameter is required to begin with <\\usbdisk\\******>\n");
    EXPECT_EQ(window.QuitCode(), 1);
}

TEST_F(Dialog, ApplicationEndsWithTheQuitCodeOfAHeadlessRun) {
    platform.SetCommandLine(u"\\usbdisk\\missing.bmp");
    SplashUpdateApp app(platform, window);
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_EQ(app.ExitCode(), 1);

    FakePlatform os2;
    os2.PutFile(u"\\usbdisk\\logo.bmp", PicturePattern(100));
    os2.SetCommandLine(u"\\usbdisk\\logo.bmp");
    WindowlessDialogWindow window2;
    SplashUpdateApp app2(os2, window2);
    EXPECT_EQ(app2.InitInstance(), FALSE);
    EXPECT_EQ(app2.ExitCode(), 0);
    EXPECT_EQ(os2.faults, Lines{});
}

// ---- Interactive --------------------------------------------------------------

TEST_F(Dialog, InteractiveLogsTheUsageNoteFirstAndSetsTheIcons) {
    EXPECT_EQ(dialog.OnInitDialog(), TRUE);

    EXPECT_EQ(Timeline(), Concat({"GetCommandLineW() -> \"\"", kBigIcon, kSmallIcon,
                                  "Log(\"" + kUsageNote + "\")"},
                                 kShellSettingCreated));
    EXPECT_EQ(Log(), kUsageNote);
    EXPECT_FALSE(dialog.IsConsole());
    EXPECT_EQ(window.bigIcon(), HICON{IDI_SPLASHUPDATE});
    EXPECT_EQ(window.smallIcon(), HICON{IDI_SPLASHUPDATE});
    EXPECT_FALSE(window.placement().has_value());
    EXPECT_EQ(window.extendedStyle(), WS_EX_CAPTIONOKBTN | WS_EX_APPWINDOW);
    EXPECT_FALSE(window.quitPosted());
    EXPECT_EQ(platform.console, u"");
}

TEST_F(Dialog, InteractiveApplicationEndsWithZero) {
    SplashUpdateApp app(platform, window);
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_EQ(app.ExitCode(), 0);
    EXPECT_EQ(Log(), kUsageNote);
}

// ---- The shell setting ----------------------------------------------------------

struct ShellSetting {
    const char* name;
    std::set<std::u16string> existing;
    std::set<std::u16string> openFails;
    std::set<std::u16string> createFails;
    Lines calls;
    bool written;
};

void PrintTo(const ShellSetting& c, std::ostream* out) { *out << c.name; }

class ShellSettings : public Dialog, public ::testing::WithParamInterface<ShellSetting> {};

TEST_P(ShellSettings, OpenOrCreateEachKeyAndSetShowExtOnTheLast) {
    const ShellSetting& c = GetParam();
    platform.registryKeys = c.existing;
    platform.registryOpenFails = c.openFails;
    platform.registryCreateFails = c.createFails;
    platform.registryValues[{kSettings, u"ShowExt"}] = {REG_DWORD, {0, 0, 0, 0}};

    dialog.OnInitDialog();

    EXPECT_EQ(platform.CallsNamed({"RegOpenKeyExW", "RegCreateKeyExW", "RegSetValueExW", "RegCloseKey"}), c.calls);
    const auto& value = platform.registryValues.at({kSettings, u"ShowExt"});
    EXPECT_EQ(value.type, REG_DWORD);
    EXPECT_EQ(value.data, (std::vector<std::uint8_t>{c.written ? std::uint8_t{1} : std::uint8_t{0}, 0, 0, 0}));
    EXPECT_EQ(Log(), kUsageNote) << "nothing about the registry is logged";
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, ShellSettings,
    ::testing::Values(
        ShellSetting{"NoKeyYet", {}, {}, {}, kShellSettingCreated, true},
        ShellSetting{"AllKeysExist", {kShell, kExplorer, kSettings}, {}, {},
                     {"RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell, 0, 0xf003f, ptr) -> 0 [0x9000]",
                      "RegCloseKey(0x9000) -> 0",
                      "RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer, 0, 0xf003f, ptr) -> 0 [0x9001]",
                      "RegCloseKey(0x9001) -> 0",
                      "RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer\\Settings, 0, 0xf003f, ptr) -> 0 [0x9002]",
                      "RegSetValueExW(0x9002, ShowExt, 0, 4, {01 00 00 00}, 4) -> 0",
                      "RegCloseKey(0x9002) -> 0"},
                     true},
        ShellSetting{"SettingsNeitherOpensNorIsCreated", {kShell, kExplorer}, {}, {kSettings},
                     {"RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell, 0, 0xf003f, ptr) -> 0 [0x9000]",
                      "RegCloseKey(0x9000) -> 0",
                      "RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer, 0, 0xf003f, ptr) -> 0 [0x9001]",
                      "RegCloseKey(0x9001) -> 0",
                      "RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer\\Settings, 0, 0xf003f, ptr) -> 2",
                      "RegCreateKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer\\Settings, 0, null, 0, 0xf003f, null, ptr, ptr) -> 5"},
                     false},
        // A key's parents exist with it, as in any registry: here they refuse to open.
        ShellSetting{"ParentsNeitherOpenNorAreCreated", {kSettings}, {kShell, kExplorer}, {kShell, kExplorer},
                     {"RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell, 0, 0xf003f, ptr) -> 2",
                      "RegCreateKeyExW(HKCU, Software\\Microsoft\\Shell, 0, null, 0, 0xf003f, null, ptr, ptr) -> 5",
                      "RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer, 0, 0xf003f, ptr) -> 2",
                      "RegCreateKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer, 0, null, 0, 0xf003f, null, ptr, ptr) -> 5",
                      "RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer\\Settings, 0, 0xf003f, ptr) -> 0 [0x9000]",
                      "RegSetValueExW(0x9000, ShowExt, 0, 4, {01 00 00 00}, 4) -> 0",
                      "RegCloseKey(0x9000) -> 0"},
                     true},
        ShellSetting{"ExistingKeyThatRefusesToOpenIsCreated", {kShell, kExplorer, kSettings}, {kSettings}, {},
                     {"RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell, 0, 0xf003f, ptr) -> 0 [0x9000]",
                      "RegCloseKey(0x9000) -> 0",
                      "RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer, 0, 0xf003f, ptr) -> 0 [0x9001]",
                      "RegCloseKey(0x9001) -> 0",
                      "RegOpenKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer\\Settings, 0, 0xf003f, ptr) -> 2",
                      "RegCreateKeyExW(HKCU, Software\\Microsoft\\Shell\\FileExplorer\\Settings, 0, null, 0, 0xf003f, null, ptr, ptr) -> 0 [0x9002]",
                      "RegSetValueExW(0x9002, ShowExt, 0, 4, {01 00 00 00}, 4) -> 0",
                      "RegCloseKey(0x9002) -> 0"},
                     true}),
    [](const ::testing::TestParamInfo<ShellSetting>& info) { return std::string(info.param.name); });

// ---- Update and Browse ------------------------------------------------------------

class Interactive : public Dialog {
protected:
    void SetUp() override {
        dialog.OnInitDialog();
        platform.ClearCalls();
    }
    void Type(const std::u16string& text) { window.path().SetWindowTextW(text.c_str()); }
};

TEST_F(Interactive, UpdateWithAnEmptyBoxRunsOnTheEmptyString) {
    dialog.OnBnClickedUpdate();
    EXPECT_EQ(Log(), kUsageNote + kShouldBeLike);
    EXPECT_EQ(platform.Calls(), Lines{"Log(\"" + kShouldBeLike + "\")"}) << "no flash operation";
}

TEST_F(Interactive, UpdateHandsOnlyTheFirst259CharactersToTheRun) {
    const std::u16string taken = u"\\USBDISK\\" + std::u16string(246, u'P') + u".BMP";
    const std::u16string typed = taken + std::u16string(41, u'Z');
    ASSERT_EQ(typed.size(), 300u);
    Type(typed);

    dialog.OnBnClickedUpdate();
    std::u16string lowered = taken;
    for (char16_t& c : lowered) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    EXPECT_EQ(platform.CallsNamed({"CreateFileW"}),
              Lines{"CreateFileW(" + Utf8(lowered) + ", 0x80000000, 0x3, null, 3, 0x10000000, null) -> INVALID"});
    EXPECT_EQ(window.path().text(), typed) << "the path box itself is not changed";
}

TEST_F(Interactive, BrowseFillsTheBoxWithTheChosenPath) {
    std::optional<FileDialogSettings> asked;
    window.fileChooser = [&asked](const FileDialogSettings& settings, std::u16string& chosen) {
        asked = settings;
        chosen = u"\\USBDisk\\Pictures\\Logo.bmp";
        return IDOK;
    };
    Type(u"typed by hand");

    dialog.OnBnClickedBrowse();
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->defaultExtension, nullptr);
    EXPECT_EQ(asked->fileName, nullptr);
    EXPECT_EQ(asked->flags, OFN_FILEMUSTEXIST);
    ASSERT_NE(asked->filter, nullptr);
    EXPECT_EQ(Utf8(asked->filter), "bmp|*.bmp|");
    EXPECT_EQ(Utf8(window.path().text()), "\\USBDisk\\Pictures\\Logo.bmp");
    EXPECT_EQ(Log(), kUsageNote) << "Browse logs nothing";
    EXPECT_EQ(platform.Calls(), Lines{"RunFileDialog"});
}

TEST_F(Interactive, CancelledBrowseLeavesTheBox) {
    int runs = 0;
    window.fileChooser = [&runs](const FileDialogSettings&, std::u16string& chosen) {
        ++runs;
        chosen = u"\\usbdisk\\not-taken.bmp";
        return IDCANCEL;
    };
    Type(u"\\usbdisk\\mine.bmp");
    dialog.OnBnClickedBrowse();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Utf8(window.path().text()), "\\usbdisk\\mine.bmp");
    EXPECT_EQ(Log(), kUsageNote);
}

TEST_F(Interactive, BrowseThenUpdateWritesTheChosenPicture) {
    PutPicture();
    window.fileChooser = [](const FileDialogSettings&, std::u16string& chosen) {
        chosen = u"\\USBDisk\\logo.BMP";
        return IDOK;
    };
    dialog.OnBnClickedBrowse();
    dialog.OnBnClickedUpdate();
    EXPECT_EQ(Log().substr(Log().find("start to update")),
              "start to update splash...\n"
              "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 1000 bytes\n"
              "update->#\n"
              "Update is done, reset the system please.\n");
    EXPECT_EQ(Utf8(window.path().text()), "\\USBDisk\\logo.BMP");
    EXPECT_EQ(platform.flash.ProgrammedBlocks(), std::vector<std::uint32_t>{16});
}

TEST_F(Interactive, APictureTheBootLoaderCannotShowIsRefusedInTheLog) {
    std::vector<std::uint8_t> png = PicturePattern(1000);
    png[0] = 0x89;
    png[1] = 'P';
    platform.PutFile(u"\\usbdisk\\photo.bmp", png);
    Type(u"\\usbdisk\\photo.bmp");
    dialog.OnBnClickedUpdate();
    EXPECT_EQ(Log().substr(Log().find("start to update")),
              "start to update splash...\n"
              "Nand_UpdateSplash: size of \\usbdisk\\photo.bmp = 1000 bytes\n"
              "Nand_UpdateSplash: \\usbdisk\\photo.bmp does not begin with BM, the boot loader would not show "
              "it!\n"
              "splash upadte failed!\n");
    EXPECT_EQ(platform.flash.erased, std::vector<std::uint32_t>{});
    EXPECT_EQ(platform.flash.writes.size(), 0u);
    EXPECT_FALSE(window.quitPosted());
}

TEST_F(Interactive, TwoUpdatesInARowAppendToTheLog) {
    PutPicture();
    Type(u"\\usbdisk\\logo.bmp");
    dialog.OnBnClickedUpdate();
    const std::string first = Log().substr(kUsageNote.size());
    ASSERT_EQ(first.rfind("FMD_GetInfo: Get NandFlash Info successfully\r\n", 0), 0u);
    dialog.OnBnClickedUpdate();
    EXPECT_EQ(Log(), kUsageNote + first + first);
    EXPECT_FALSE(window.quitPosted());
}

}  // namespace
}  // namespace splash
