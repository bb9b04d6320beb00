// The guard that keeps the user's input away from the dialog's window while
// the program is busy in it.
#pragma once

#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

namespace splash::dialog::qt {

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

}  // namespace splash::dialog::qt
