#include "system/app/WindowlessDialogWindow.h"

#include "system/app/Resources.h"
#include "system/app/SplashUpdateDialog.h"

namespace splash {

int WindowlessDialogWindow::DoModal(SplashUpdateDialog& dialog) {
    dialog.OnInitDialog();
    return IDCANCEL;
}

EditControl* WindowlessDialogWindow::GetDlgItem(int id) {
    if (id == IDC_EDIT_LOG) return &log_;
    if (id == IDC_EDIT_PATH) return &path_;
    return nullptr;
}

BOOL WindowlessDialogWindow::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy,
                                          UINT flags) {
    placement_ = Placement{insertAfter, x, y, cx, cy, flags};
    return TRUE;
}

BOOL WindowlessDialogWindow::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    extendedStyle_ = (extendedStyle_ & ~remove) | add;
    return TRUE;
}

LRESULT WindowlessDialogWindow::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SETICON) return 0;
    return static_cast<LRESULT>(icons_.Set(wParam, static_cast<HICON>(lParam)));
}

HICON WindowlessDialogWindow::LoadIconW(int resourceId) {
    return resourceId == IDI_SPLASHUPDATE ? HICON{IDI_SPLASHUPDATE} : NULL_HICON;
}

int WindowlessDialogWindow::RunFileDialog(const FileDialogSettings& settings,
                                          std::u16string& chosenPath) {
    return fileChooser ? fileChooser(settings, chosenPath) : IDCANCEL;
}

}  // namespace splash
