#include "dialog/qt/BusyWindow.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>

namespace splash::gui {

BusyLook::BusyLook(QWidget& window, const QWidget* keptEnabled) : focus_(window.focusWidget()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget* control : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control == keptEnabled || !control->isEnabled()) continue;
        control->setEnabled(false);
        disabled_.emplace_back(control);
    }
}

BusyLook::~BusyLook() {
    for (const QPointer<QWidget>& control : disabled_) {
        if (control) control->setEnabled(true);
    }
    QApplication::restoreOverrideCursor();
    // Disabling the focused control moved the focus on; it goes back.
    if (focus_ && focus_->isEnabled()) focus_->setFocus(Qt::OtherFocusReason);
}

InputBlocker::InputBlocker(QWidget& window, bool letClose) : window_(&window), letClose_(letClose) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::IsUserInput(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    if (window_ == nullptr || !watched->isWidgetType() || !IsUserInput(*event)) return false;
    if (letClose_ && event->type() == QEvent::Close) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != window_ && !window_->isAncestorOf(widget)) return false;
    event->ignore();  // a close request refused stays refused
    return true;
}

}  // namespace splash::gui
