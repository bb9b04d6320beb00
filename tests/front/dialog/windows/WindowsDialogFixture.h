// The Windows dialog on the scripted platform, run by the dialog manager with
// a test's steps inside its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DialogUpdateCase.h"
#include "FakePlatform.h"
#include "front/dialog/windows/Win32Calls.h"
#include "front/dialog/windows/WindowsDialogWindow.h"
#include "system/app/Resources.h"
#include "system/app/SplashUpdateDialog.h"

namespace splash::dialog::windows::test {

// The window messages the tests send, by their values.
inline constexpr unsigned kWmClose = 0x0010;
inline constexpr unsigned kWmGetIcon = 0x007F;
inline constexpr unsigned kWmKeyDown = 0x0100;
inline constexpr unsigned kWmLButtonDown = 0x0201;
inline constexpr unsigned kWmLButtonUp = 0x0202;
inline constexpr unsigned kBmClick = 0x00F5;
inline constexpr std::uintptr_t kVkReturn = 0x0D;
inline constexpr std::uintptr_t kVkEscape = 0x1B;

using splash::testing::kBadParameter;
using splash::testing::kUsageNote;
using splash::testing::kWrittenMessages;

inline constexpr char kUsbDiskDirectory[] = "Z:\\host\\board\\usbdisk";

class WindowsDialogFixture : public ::testing::Test {
protected:
    WindowsDialogFixture();
    // Every run through the window leaves the platform as the engine's own tests demand.
    void TearDown() override {
        EXPECT_EQ(board.faults, std::vector<std::string>{}) << "the platform was misused";
    }

    // Runs the dialog; `steps` act on it from inside its modal loop and are
    // expected to end it, or to post what ends it. A dialog still open once
    // the messages they posted are handled fails the test and is cancelled.
    int Run(const std::function<void()>& steps);
    // Runs `steps` inside the modal loop, then ends the dialog with OK.
    void Inspect(const std::function<void()>& steps);

    // Ends the dialog, failing the test, once it has taken `rounds` more turns
    // of its queue without ending.
    void CloseAfter(int rounds);
    static constexpr int kRoundsToClose = 5;

    // The control with this template id (IDC_STATIC included, a 16-bit id in the template).
    calls::WindowHandle Item(int id) const;
    void SetPath(const std::u16string& text);
    // Clicked as the dialog manager's users click: BM_CLICK, a press and a release.
    void Click(int buttonId);
    std::u16string LogText() const { return window.log()->Text(); }

    splash::testing::FakePlatform board;
    WindowsDialogWindow window{kUsbDiskDirectory};
    SplashUpdateDialog dialog{board, window};
};

}  // namespace splash::dialog::windows::test
