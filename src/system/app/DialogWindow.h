// The window behind the update dialog: what the dialog's logic asks of the
// window system and its framework.
#pragma once

#include <string>

#include "system/app/EditControl.h"
#include "system/app/WindowTypes.h"

namespace splash {

class SplashUpdateDialog;

// The open-file chooser's settings, as the dialog constructs it.
struct FileDialogSettings {
    const char16_t* defaultExtension;  // null: none
    const char16_t* fileName;          // null: none
    DWORD flags;
    const char16_t* filter;  // "shown|pattern|" pairs
};

// The two icons a window keeps, set one at a time by WM_SETICON.
struct WindowIcons {
    HICON bigIcon = NULL_HICON;
    HICON smallIcon = NULL_HICON;

    // Sets the icon `which` (ICON_BIG or ICON_SMALL) names; answers the one it replaces.
    HICON Set(WPARAM which, HICON icon) {
        HICON& slot = which == ICON_BIG ? bigIcon : smallIcon;
        const HICON previous = slot;
        slot = icon;
        return previous;
    }
};

class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    // Creates the window from the dialog template, calls OnInitDialog and runs
    // the modal loop until the dialog ends or a quit request arrives.
    virtual int DoModal(SplashUpdateDialog& dialog) = 0;

    // The template's edit control with this id, or null.
    virtual EditControl* GetDlgItem(int id) = 0;

    virtual BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) = 0;
    virtual BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags) = 0;
    virtual LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;
    // The exit code of the quit request posted, or 0 when none was.
    virtual int QuitCode() const = 0;

    // The icon resource with this id, from the program's resources.
    virtual HICON LoadIconW(int resourceId) = 0;

    // Runs the file chooser; on IDOK `chosenPath` holds the chosen file's full path.
    virtual int RunFileDialog(const FileDialogSettings& settings, std::u16string& chosenPath) = 0;
};

}  // namespace splash
