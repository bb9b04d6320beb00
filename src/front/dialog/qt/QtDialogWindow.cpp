/*
 * Runs the update dialog as a modal Qt window and carries platform-style window calls over to it.
 * DoModal builds the window, lets the dialog object initialise itself and then enters the loop,
 * from which button clicks call back into that object. Browsing, updating and the start each take
 * a hold through HoldShowingTheWait, which keeps the window painting while the board is busy. The
 * quit code, the closed-while-waiting flag and the updating flag are shared between these steps
 * and decide whether the next one still runs.
 */
#include "front/dialog/qt/QtDialogWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "system/app/Resources.h"
#include "system/app/SplashUpdateDialog.h"
#include "front/dialog/qt/AppIcon.h"
#include "front/dialog/qt/BusyLook.h"
#include "front/dialog/qt/InputBlocker.h"
#include "front/dialog/qt/DialogMeasures.h"
#include "front/dialog/qt/QtLogEditControl.h"
#include "front/dialog/qt/QtPathEditControl.h"
#include "front/dialog/qt/TemplateDialog.h"

namespace splash::dialog::qt {

namespace {

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_SHOWWINDOW = 0x0040;

// What DoModal answers when a quit request ended the modal loop.
constexpr int kEndedByQuit = -1;

QIcon IconFor(HICON icon) {
    return icon == HICON{IDI_SPLASHUPDATE} ? ApplicationIcon() : QIcon();
}

}  // namespace

QtDialogWindow::QtDialogWindow(std::string usbDiskDirectory)
    : usbDiskDirectory_(QFile::decodeName(QByteArray::fromStdString(usbDiskDirectory))) {}

QtDialogWindow::~QtDialogWindow() {
    DestroyWindow();
}

int QtDialogWindow::DoModal(SplashUpdateDialog& dialog) {
    DestroyWindow();
    CreateWindow(dialog);
    closedWhileWaiting_ = false;
    {
        // Held while the dialog starts (it writes the shell setting); the
        // hold the program took as it opened the board ends with this one.
        bool refused = false;
        const std::shared_ptr<void> held = HoldShowingTheWait(refused);
        // A close during the wait comes before OnInitDialog, so the dialog object is not
        // initialised at all and the run counts as cancelled.
        if (closedWhileWaiting_) {
            DisconnectButtons();
            return IDCANCEL;
        }
        dialog.OnInitDialog();
    }
    // A quit request posted while the dialog started ends it before it shows.
    if (quitCode_) {
        DisconnectButtons();
        return kEndedByQuit;
    }
    // PostQuitMessage ends the dialog itself only while this is set; before the loop it just
    // leaves the code for the check above.
    inModalLoop_ = true;
    const int result = dialog_->exec();
    inModalLoop_ = false;
    DisconnectButtons();
    // The quit code is looked at again because it takes precedence over whatever result the loop
    // ended with.
    return quitCode_ ? kEndedByQuit : result;
}

void QtDialogWindow::DisconnectButtons() {
    // The handlers refer to the dialog object, which ends with the modal run.
    dialog_->Control(IDC_BUTTON_BROWSE)->disconnect();
    dialog_->Control(IDC_BUTTON_UPDATE)->disconnect();
}

std::shared_ptr<void> QtDialogWindow::HoldShowingTheWait(bool& refused) {
    const InputBlocker blocker(*dialog_, true);
    WorkWait wait;
    wait.busy = [this](const std::string& notice) {
        if (!dialog_->isVisible()) dialog_->show();
        AppendToLog(*log_, ProgramsOwnLine(notice));
        // Paints the new line at once; clicks and keys stay queued for a later pass.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    wait.keepWaiting = [this] {
        // Input is let in only to be dropped by the blocker, but for a close.
        QCoreApplication::processEvents();
        // Closing a dialog hides it, so a window that is no longer visible is taken as closed, and
        // the false answer ends the wait.
        if (!dialog_->isVisible()) closedWhileWaiting_ = true;
        return !closedWhileWaiting_;
    };
    return HoldForWork(log_.get(), refused, wait);
}

void QtDialogWindow::CreateWindow(SplashUpdateDialog& dialog) {
    const DialogTemplate& dialogTemplate = SplashUpdateDialogTemplate();
    dialog_ = std::make_unique<TemplateDialog>(
        dialogTemplate,
        ChooseDialogFont(QString::fromUtf16(dialogTemplate.fontFace), dialogTemplate.fontPoints));
    dialog_->move(0, 0);
    // The style may have been set before there was a window. Adding the bit again leaves
    // extendedStyle_ as it is, but now that dialog_ exists the call also changes the window's
    // type.
    if (extendedStyle_ & WS_EX_TOOLWINDOW) ModifyStyleEx(0, WS_EX_TOOLWINDOW, 0);

    log_ = std::make_unique<QtLogEditControl>(
        *static_cast<QPlainTextEdit*>(dialog_->Control(IDC_EDIT_LOG)));
    path_ = std::make_unique<QtPathEditControl>(
        *static_cast<QLineEdit*>(dialog_->Control(IDC_EDIT_PATH)));

    auto* browse = static_cast<QPushButton*>(dialog_->Control(IDC_BUTTON_BROWSE));
    auto* update = static_cast<QPushButton*>(dialog_->Control(IDC_BUTTON_UPDATE));
    QObject::connect(browse, &QPushButton::clicked, browse, [this, &dialog] {
        // A click can be delivered while an update is processing events; it is dropped here.
        if (updating_) return;
        bool refused = false;
        const std::shared_ptr<void> held = HoldShowingTheWait(refused);
        if (!refused) dialog.OnBnClickedBrowse();
    });
    QObject::connect(update, &QPushButton::clicked, update, [this, &dialog] { RunUpdate(dialog); });
    // The first control in tab order.
    browse->setFocus(Qt::OtherFocusReason);
}

void QtDialogWindow::DestroyWindow() {
    // Both controls work on widgets that belong to the dialog, so they go before it.
    log_.reset();
    path_.reset();
    dialog_.reset();
}

void QtDialogWindow::RunUpdate(SplashUpdateDialog& dialog) {
    // Events are processed during the run, so a second click could get here before the first has
    // finished.
    if (updating_) return;
    updating_ = true;
    // Read before the run, so that UpdateEnded gets the path this update started with.
    const std::u16string path = path_->Text();
    std::u16string messages;
    {
        const BusyLook busy(*dialog_, &log_->widget());
        // The disabled look shows before the run's first message does.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Taken under the busy look: a board another program holds is waited for.
        bool refused = false;
        const std::shared_ptr<void> held = HoldShowingTheWait(refused);
        // Without the hold nothing is updated, and UpdateEnded is not called either.
        if (refused) {
            updating_ = false;
            return;
        }
        const InputBlocker blocker(*dialog_);
        // Collects the run's messages for UpdateEnded and repaints after each one, since the
        // update occupies this thread. The callback refers to a local string, so it is cleared as
        // soon as the update returns.
        log_->onReplaced = [&messages](std::u16string_view replacement) {
            messages += replacement;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        dialog.OnBnClickedUpdate();
        log_->onReplaced = nullptr;
    }
    // The blocker, the hold and the busy look have ended with the scope above, and the flag is
    // cleared too, before UpdateEnded is called.
    updating_ = false;
    UpdateEnded(*log_, path, messages);
}

QWidget* QtDialogWindow::Control(int id) const {
    return dialog_ ? dialog_->Control(id) : nullptr;
}

EditControl* QtDialogWindow::GetDlgItem(int id) {
    if (id == IDC_EDIT_LOG) return log_.get();
    if (id == IDC_EDIT_PATH) return path_.get();
    return nullptr;
}

BOOL QtDialogWindow::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!dialog_) return FALSE;
    if (insertAfter == HWND_NOTOPMOST &&
        dialog_->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        dialog_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    }
    // These two flags work in reverse: a bit left out means move or resize. With both set (0x0003)
    // the window keeps its place and size, and x, y, cx and cy are ignored.
    if (!(flags & SWP_NOMOVE)) dialog_->move(x, y);
    if (!(flags & SWP_NOSIZE)) dialog_->setFixedSize(cx, cy);  // the frame is a fixed one
    if (flags & SWP_HIDEWINDOW) dialog_->hide();
    if (flags & SWP_SHOWWINDOW) dialog_->show();
    return TRUE;
}

BOOL QtDialogWindow::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    const DWORD before = extendedStyle_;
    // Removal comes first, so a bit named in both masks ends up set.
    extendedStyle_ = (before & ~remove) | add;
    if (!dialog_) return TRUE;
    // A tool window stays off the task bar and the task switcher.
    const bool tool = (extendedStyle_ & WS_EX_TOOLWINDOW) != 0;
    const Qt::WindowType type = tool ? Qt::Tool : Qt::Dialog;
    if (dialog_->windowType() != type) {
        // Qt hides a window when its flags are set, so one that was visible has to be shown again.
        // The mask swaps the type alone and keeps the other window hints.
        const bool visible = dialog_->isVisible();
        dialog_->setWindowFlags((dialog_->windowFlags() & ~Qt::WindowType_Mask) | type);
        if (visible) dialog_->show();
    }
    return TRUE;
}

LRESULT QtDialogWindow::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SETICON) return 0;
    const HICON previous = icons_.Set(wParam, static_cast<HICON>(lParam));
    ApplyIcons();
    return static_cast<LRESULT>(previous);
}

void QtDialogWindow::ApplyIcons() {
    if (!dialog_) return;
    // The large icon's images for the larger sizes, the small one's for the rest.
    const QIcon big = IconFor(icons_.bigIcon);
    const QIcon small = IconFor(icons_.smallIcon);
    QIcon icon;
    for (const QSize& size : big.availableSizes()) {
        // A 48-pixel image is taken from the big icon and a 16-pixel one from the small icon. A
        // null handle gives an icon without sizes, which adds nothing.
        if (size.width() >= 32) icon.addPixmap(big.pixmap(size));
    }
    for (const QSize& size : small.availableSizes()) {
        if (size.width() < 32) icon.addPixmap(small.pixmap(size));
    }
    dialog_->setWindowIcon(icon);
}

void QtDialogWindow::PostQuitMessage(int exitCode) {
    quitCode_ = exitCode;
    if (inModalLoop_ && dialog_) dialog_->done(kEndedByQuit);
}

HICON QtDialogWindow::LoadIconW(int resourceId) {
    // The handle is the resource number itself, which IconFor compares to pick the picture.
    return resourceId == IDI_SPLASHUPDATE ? HICON{IDI_SPLASHUPDATE} : NULL_HICON;
}

int QtDialogWindow::RunFileDialog(const FileDialogSettings& settings, std::u16string& chosenPath) {
    const FileChooserRequest request = RequestFor(settings, usbDiskDirectory_);
    std::string hostPath;
    const int answer = fileChooser ? fileChooser(request, hostPath)
                                   : RunHostFileDialog(request, dialog_.get(), hostPath);
    // Any answer but IDOK becomes IDCANCEL, and chosenPath keeps its old value.
    if (answer != IDOK) return IDCANCEL;
    chosenPath = toDevicePath ? toDevicePath(hostPath) : HostPathAsIs(hostPath);
    return IDOK;
}

}  // namespace splash::dialog::qt
