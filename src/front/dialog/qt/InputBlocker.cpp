/*
 * Drops input for one window's widgets through an event filter on the whole application, which
 * sees an event before its target does. The filter is in place from construction to destruction,
 * so the application object must exist for all of that time.
 */
#include "front/dialog/qt/InputBlocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace splash::dialog::qt {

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
        // A close() made by the program arrives as the same event type, so it is dropped as well
        // unless closing is let through.
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    // The widget test must come before the cast below. window_ turns null when the window is
    // deleted, and then everything passes.
    if (window_ == nullptr || !watched->isWidgetType() || !IsUserInput(*event)) return false;
    if (letClose_ && event->type() == QEvent::Close) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // isAncestorOf does not look past a window's border, so a separate dialog owned by this window
    // still gets its input.
    if (widget != window_ && !window_->isAncestorOf(widget)) return false;
    event->ignore();  // a close request refused stays refused
    return true;
}

}  // namespace splash::dialog::qt
