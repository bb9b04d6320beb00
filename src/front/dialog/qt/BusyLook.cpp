/*
 * Disables a window's direct children for the time of some work and enables the same ones again
 * afterwards.
 */
#include "front/dialog/qt/BusyLook.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace splash::dialog::qt {

BusyLook::BusyLook(QWidget& window, const QWidget* keptEnabled) : focus_(window.focusWidget()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget* control : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A control that was disabled beforehand is not recorded, so the destructor leaves it
        // disabled.
        if (control == keptEnabled || !control->isEnabled()) continue;
        control->setEnabled(false);
        disabled_.emplace_back(control);
    }
}

BusyLook::~BusyLook() {
    for (const QPointer<QWidget>& control : disabled_) {
        // The pointer is null when the control was deleted meanwhile.
        if (control) control->setEnabled(true);
    }
    QApplication::restoreOverrideCursor();
    // Disabling the focused control moved the focus on; it goes back.
    if (focus_ && focus_->isEnabled()) focus_->setFocus(Qt::OtherFocusReason);
}

}  // namespace splash::dialog::qt
