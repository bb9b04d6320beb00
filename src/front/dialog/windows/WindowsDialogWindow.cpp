#include "front/dialog/windows/WindowsDialogWindow.h"

#include <exception>
#include <utility>

#include "system/app/DialogTemplate.h"
#include "system/app/Resources.h"
#include "system/app/SplashUpdateDialog.h"
#include "os/TextEncoding.h"
#include "front/dialog/windows/BusyLook.h"
#include "front/dialog/windows/DialogTemplateBytes.h"
#include "front/dialog/windows/FileDialogFilter.h"

namespace splash::dialog::windows {

namespace {

constexpr int BN_CLICKED = 0;

// What DoModal answers when a quit request ended the modal loop.
constexpr int kEndedByQuit = -1;

std::u16string OrEmpty(const char16_t* text) { return text != nullptr ? text : u""; }

}  // namespace

WindowsDialogWindow::WindowsDialogWindow(std::string usbDiskDirectory)
    : usbDiskDirectory_(os::Utf8ToUtf16(usbDiskDirectory)) {}

WindowsDialogWindow::~WindowsDialogWindow() = default;

int WindowsDialogWindow::DoModal(SplashUpdateDialog& dialog) {
    dialog_ = &dialog;
    quitCode_.reset();  // a quit request ends the one modal run it was posted in
    const std::vector<std::uint8_t> bytes = BuildDialogTemplateBytes(SplashUpdateDialogTemplate());
    std::intptr_t result = -1;
    try {
        result = calls::RunModalDialog(bytes, *this);
    } catch (...) {
        window_ = nullptr;
        dialog_ = nullptr;
        throw;
    }
    // The modal loop that a quit request ended has posted it again, for a
    // loop outside that this program does not have.
    if (quitCode_) calls::DropPostedQuit();
    log_.reset();
    path_.reset();
    font_.reset();  // the windows that drew with it are gone
    window_ = nullptr;
    dialog_ = nullptr;
    return quitCode_ ? kEndedByQuit : static_cast<int>(result);
}

void WindowsDialogWindow::OnInitDialog(calls::WindowHandle dialog) {
    window_ = dialog;
    log_ = std::make_unique<Win32EditControl>(calls::DialogItem(dialog, IDC_EDIT_LOG));
    path_ = std::make_unique<Win32EditControl>(calls::DialogItem(dialog, IDC_EDIT_PATH));
    // Solid strokes in the system's text colour, the path's and the log's
    // Latin letters above all; the labels drawn alike.
    font_ = calls::UnsmoothedFontOf(path_->window());
    for (const ControlTemplate& control : SplashUpdateDialogTemplate().controls) {
        calls::SetFont(calls::DialogItem(dialog, static_cast<std::uint16_t>(control.id)), *font_);
    }
    closedWhileWaiting_ = false;
    {
        // Held while the dialog starts (it writes the shell setting).
        bool refused = false;
        const std::shared_ptr<void> held = HoldShowingTheWait(refused);
        // Closed while it waited for the board: the dialog has ended already.
        if (closedWhileWaiting_) return;
        dialog_->OnInitDialog();
    }
    if (whileShown && !quitCode_) calls::PostSteps(dialog);
}

void WindowsDialogWindow::OnSteps() {
    const std::function<void()> steps = std::exchange(whileShown, nullptr);
    if (steps) steps();
}

void WindowsDialogWindow::OnCommand(int id, int notification) {
    if (notification != BN_CLICKED || updating_) return;
    if (id == IDC_BUTTON_UPDATE) RunUpdate();
    if (id == IDC_BUTTON_BROWSE) Browse();
}

std::shared_ptr<void> WindowsDialogWindow::HoldShowingTheWait(bool& refused) {
    dialog::WorkWait wait;
    wait.busy = [this](const std::string& notice) {
        if (!calls::IsVisible(window_)) calls::Show(window_);
        dialog::AppendToLog(*log_, dialog::ProgramsOwnLine(notice));
        calls::PaintNow(window_);
    };
    wait.keepWaiting = [this] {
        // The disabled controls take no clicks; Escape and the close box end the dialog.
        calls::PumpMessages();
        if (!calls::IsVisible(window_)) closedWhileWaiting_ = true;
        return !closedWhileWaiting_;
    };
    return HoldForWork(log_.get(), refused, wait);
}

void WindowsDialogWindow::Browse() {
    bool refused = false;
    const std::shared_ptr<void> held = HoldShowingTheWait(refused);
    if (!refused) dialog_->OnBnClickedBrowse();
}

void WindowsDialogWindow::RunUpdate() {
    updating_ = true;
    const std::u16string path = path_->Text();
    std::u16string messages;
    {
        const BusyLook busy(window_, {calls::DialogItem(window_, IDC_BUTTON_BROWSE),
                                      path_->window(),
                                      calls::DialogItem(window_, IDC_BUTTON_UPDATE)});
        // Taken under the busy look: a board another program holds is waited for.
        bool refused = false;
        const std::shared_ptr<void> held = HoldShowingTheWait(refused);
        if (refused) {
            updating_ = false;
            return;
        }
        log_->onReplaced = [this, &messages](std::u16string_view replacement) {
            messages += replacement;
            calls::PaintNow(log_->window());
        };
        try {
            dialog_->OnBnClickedUpdate();
        } catch (...) {
            log_->onReplaced = nullptr;
            updating_ = false;
            throw;
        }
        log_->onReplaced = nullptr;
    }
    updating_ = false;
    UpdateEnded(*log_, path, messages);
}

EditControl* WindowsDialogWindow::GetDlgItem(int id) {
    if (id == IDC_EDIT_LOG) return log_.get();
    if (id == IDC_EDIT_PATH) return path_.get();
    return nullptr;
}

BOOL WindowsDialogWindow::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (window_ == nullptr) return FALSE;
    return calls::SetPosition(window_, static_cast<std::intptr_t>(insertAfter), x, y, cx, cy, flags)
               ? TRUE
               : FALSE;
}

BOOL WindowsDialogWindow::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    if (window_ == nullptr) return FALSE;
    const std::uint32_t before = calls::ExtendedStyle(window_);
    const std::uint32_t after = (before & ~remove) | add;
    if (after != before) calls::SetExtendedStyle(window_, after, flags);
    return TRUE;
}

LRESULT WindowsDialogWindow::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETICON) icons_.Set(wParam, static_cast<HICON>(lParam));
    if (window_ == nullptr) return 0;
    return calls::Send(window_, message, wParam, lParam);
}

void WindowsDialogWindow::PostQuitMessage(int exitCode) {
    quitCode_ = exitCode;
    calls::PostQuit(exitCode);
}

HICON WindowsDialogWindow::LoadIconW(int resourceId) {
    return static_cast<HICON>(calls::LoadProgramIcon(resourceId));
}

int WindowsDialogWindow::RunFileDialog(const FileDialogSettings& settings,
                                       std::u16string& chosenPath) {
    const calls::OpenFileRequest request{window_,
                                         FileDialogFilter(settings.filter),
                                         usbDiskDirectory_,
                                         OrEmpty(settings.defaultExtension),
                                         OrEmpty(settings.fileName),
                                         settings.flags};
    std::u16string chosen;
    const bool ok = fileChooser ? fileChooser(request, chosen) == IDOK
                                : calls::RunOpenFileDialog(request, chosen);
    if (!ok) return IDCANCEL;
    chosenPath = toDevicePath ? toDevicePath(os::Utf16ToUtf8(chosen)) : chosen;
    return IDOK;
}

}  // namespace splash::dialog::windows
