// The look of the dialog's window while the program is busy in it: the
// wait cursor, as the board's framework shows one, and controls that show
// they take no input.
#pragma once

#include <QPointer>
#include <vector>

class QWidget;

namespace splash::dialog::qt {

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

}  // namespace splash::dialog::qt
