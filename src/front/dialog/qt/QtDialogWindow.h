// The update dialog's window on a desktop, in Qt Widgets.
#pragma once

#include <functional>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "system/app/DialogTemplate.h"
#include "system/app/DialogWindow.h"
#include "front/dialog/qt/FileChooser.h"
#include "front/dialog/common/ProgramCallbacks.h"

class QWidget;

namespace splash::dialog::qt {

class QtLogEditControl;
class QtPathEditControl;
class TemplateDialog;

// Builds the window from dialog template 102 and runs it modally. While an
// update runs the window keeps painting the log as it grows, but takes no
// input until the update is over, as on the board, where the one thread
// does the update and pumps no messages meanwhile; the wait cursor and the
// disabled controls show as much.
class QtDialogWindow final : public DialogWindow, public ProgramCallbacks {
public:
    // Browse opens on `usbDiskDirectory`, the host directory behind \USBDisk\.
    explicit QtDialogWindow(std::string usbDiskDirectory = {});
    ~QtDialogWindow() override;
    QtDialogWindow(const QtDialogWindow&) = delete;
    QtDialogWindow& operator=(const QtDialogWindow&) = delete;

    int DoModal(SplashUpdateDialog& dialog) override;
    EditControl* GetDlgItem(int id) override;
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override;
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags) override;
    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostQuitMessage(int exitCode) override;
    int QuitCode() const override { return quitCode_.value_or(0); }
    HICON LoadIconW(int resourceId) override;
    int RunFileDialog(const FileDialogSettings& settings, std::u16string& chosenPath) override;

    // The window and its parts, from the moment DoModal has created them
    // until the next DoModal or the end of this object.
    TemplateDialog* dialog() const { return dialog_.get(); }
    QWidget* Control(int id) const;
    QtLogEditControl* log() const { return log_.get(); }
    QtPathEditControl* path() const { return path_.get(); }
    DWORD extendedStyle() const { return extendedStyle_; }
    bool updateRunning() const { return updating_; }

    // Stands in for the user at the file chooser; the host's file dialog when empty.
    FileChooser fileChooser;

private:
    void CreateWindow(SplashUpdateDialog& dialog);
    void DestroyWindow();
    void RunUpdate(SplashUpdateDialog& dialog);
    // The hold for a piece of work. A board another program holds is waited
    // for in the window: the wait said in the log at once (the window shown
    // for it while the dialog starts), the window painted and its close box
    // working throughout; a close ends the wait, and the work is not done.
    std::shared_ptr<void> HoldShowingTheWait(bool& refused);
    void DisconnectButtons();
    void ApplyIcons();

    // Declared before the controls over its widgets, so that it outlives them.
    std::unique_ptr<TemplateDialog> dialog_;
    std::unique_ptr<QtLogEditControl> log_;
    std::unique_ptr<QtPathEditControl> path_;

    QString usbDiskDirectory_;
    std::optional<int> quitCode_;
    bool inModalLoop_ = false;
    bool updating_ = false;
    bool closedWhileWaiting_ = false;
    DWORD extendedStyle_ = SplashUpdateDialogTemplate().extendedStyle;
    WindowIcons icons_;
};

}  // namespace splash::dialog::qt
