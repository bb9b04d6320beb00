// The dialog's window while the program is busy in it: a look that says so
// (the wait cursor, as the board's framework shows one, and controls that
// show they take no input), and a guard that keeps the user's input away.
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QEvent;
class QWidget;

namespace splash::gui {

// While it lives: the wait cursor over the application, and every control of
// `window` but `keptEnabled` (the log window, which keeps showing the run's
// messages) disabled. On its end all is as it was, the focus included.
class BusyLook {
public:
    BusyLook(QWidget& window, const QWidget* keptEnabled);
    ~BusyLook();
    BusyLook(const BusyLook&) = delete;
    BusyLook& operator=(const BusyLook&) = delete;

private:
    std::vector<QPointer<QWidget>> disabled_;
    QPointer<QWidget> focus_;
};

// While it lives, input events for `window` and its children are dropped. The
// window still paints; the event loop that paints it is run without user
// input (QEventLoop::ExcludeUserInputEvents), which holds input back until the
// work is done, so that this is only the guard against what gets past that.
class InputBlocker final : public QObject {
public:
    // With `letClose`, a request to close the window (its close box, the
    // window manager's) still reaches it: while the program only waits.
    explicit InputBlocker(QWidget& window, bool letClose = false);
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    static bool IsUserInput(const QEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    bool letClose_;
};

}  // namespace splash::gui
