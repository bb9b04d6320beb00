// The update dialog's window on Windows: template 102, built in memory and
// run by the Windows dialog manager.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "front/dialog/common/ProgramCallbacks.h"
#include "front/dialog/windows/Win32Calls.h"
#include "front/dialog/windows/Win32EditControl.h"
#include "system/app/DialogWindow.h"

namespace splash::dialog::windows {

// Stands in for the user at the common open-file dialog: answers IDOK with
// the chosen file's path, or IDCANCEL.
using FileChooser = std::function<int(const calls::OpenFileRequest&, std::u16string& chosenPath)>;

// The dialog procedure hands WM_INITDIALOG and the two buttons' BN_CLICKED
// to the dialog's logic; OK and Cancel end the dialog, as the framework's
// defaults do. An update runs on the one thread, which hands on no input
// meanwhile; the wait cursor and the disabled controls show as much, and the
// log is painted after each message, so the progress marks show as they come.
class WindowsDialogWindow final : public DialogWindow, public dialog::ProgramCallbacks, private calls::DialogHandler {
public:
    // Browse opens on `usbDiskDirectory` (UTF-8), the directory behind \USBDisk\.
    explicit WindowsDialogWindow(std::string usbDiskDirectory = {});
    ~WindowsDialogWindow() override;
    WindowsDialogWindow(const WindowsDialogWindow&) = delete;
    WindowsDialogWindow& operator=(const WindowsDialogWindow&) = delete;

    int DoModal(SplashUpdateDialog& dialog) override;
    EditControl* GetDlgItem(int id) override;
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override;
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags) override;
    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostQuitMessage(int exitCode) override;
    int QuitCode() const override { return quitCode_.value_or(0); }
    HICON LoadIconW(int resourceId) override;
    int RunFileDialog(const FileDialogSettings& settings, std::u16string& chosenPath) override;

    // The dialog's window while DoModal runs it; null otherwise.
    calls::WindowHandle window() const { return window_; }
    Win32EditControl* log() const { return log_.get(); }
    Win32EditControl* path() const { return path_.get(); }
    const WindowIcons& icons() const { return icons_; }
    bool updateRunning() const { return updating_; }

    // Called once from inside the modal loop, when the dialog has started; for a test's steps.
    std::function<void()> whileShown;
    // Stands in for the user at the file chooser; the common dialog when empty.
    FileChooser fileChooser;

private:
    void OnInitDialog(calls::WindowHandle dialog) override;
    void OnCommand(int id, int notification) override;
    void OnSteps() override;

    void RunUpdate();
    void Browse();
    // The hold for a piece of work. A board another program holds is waited
    // for in the window: the wait said in the log at once (the window shown
    // for it while the dialog starts), the window painted and its close box
    // working throughout; a close ends the wait, and the work is not done.
    std::shared_ptr<void> HoldShowingTheWait(bool& refused);

    std::u16string usbDiskDirectory_;
    SplashUpdateDialog* dialog_ = nullptr;
    calls::WindowHandle window_ = nullptr;
    std::unique_ptr<Win32EditControl> log_;
    std::unique_ptr<Win32EditControl> path_;
    // The controls' font, drawn without smoothing (calls::UnsmoothedFontOf);
    // it ends after the dialog's window does.
    std::unique_ptr<calls::OwnedFont> font_;
    std::optional<int> quitCode_;
    bool updating_ = false;
    bool closedWhileWaiting_ = false;
    WindowIcons icons_;
};

}  // namespace splash::dialog::windows
