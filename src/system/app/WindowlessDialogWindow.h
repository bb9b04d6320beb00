// The dialog's window when there is no window system: headless runs and tests.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "system/app/DialogWindow.h"
#include "system/app/MemoryEditControl.h"

namespace splash {

// Keeps what a window would show (position, styles, icons, the two edit
// controls) so that it can be looked at, and runs no loop: the modal run ends
// as soon as OnInitDialog returns.
class WindowlessDialogWindow : public DialogWindow {
public:
    int DoModal(SplashUpdateDialog& dialog) override;
    EditControl* GetDlgItem(int id) override;
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override;
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags) override;
    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostQuitMessage(int exitCode) override { quitCode_ = exitCode; }
    int QuitCode() const override { return quitCode_.value_or(0); }
    HICON LoadIconW(int resourceId) override;
    int RunFileDialog(const FileDialogSettings& settings, std::u16string& chosenPath) override;

    struct Placement {
        HWND insertAfter{};
        int x = 0, y = 0, cx = 0, cy = 0;
        UINT flags = 0;
    };

    MemoryEditControl& log() { return log_; }
    MemoryEditControl& path() { return path_; }
    bool quitPosted() const { return quitCode_.has_value(); }
    const std::optional<Placement>& placement() const { return placement_; }
    DWORD extendedStyle() const { return extendedStyle_; }
    HICON bigIcon() const { return icons_.bigIcon; }
    HICON smallIcon() const { return icons_.smallIcon; }

    // Stands in for the user at the file chooser: given the settings, answers
    // IDOK with a path, or IDCANCEL. Without one every choice is cancelled.
    std::function<int(const FileDialogSettings&, std::u16string&)> fileChooser;

private:
    MemoryEditControl log_;
    MemoryEditControl path_;
    std::optional<int> quitCode_;
    std::optional<Placement> placement_;
    DWORD extendedStyle_ = WS_EX_CAPTIONOKBTN | WS_EX_APPWINDOW;  // as the template gives it
    WindowIcons icons_;
};

}  // namespace splash
