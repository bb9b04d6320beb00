#include "front/dialog/qt/AppIcon.h"

#include <QPixmap>
#include <QString>

// The images are compiled into a static library, whose resources are
// registered only when something asks for them by name.
static void RegisterIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace splash::dialog::qt {

QImage IconImage(int size) {
    if (size != 16 && size != 32) return {};
    static const bool registered = (RegisterIconResources(), true);
    (void)registered;
    return QImage(QStringLiteral(":/splash-update/splash-update-%1.png").arg(size));
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {32, 16}) icon.addPixmap(QPixmap::fromImage(IconImage(size)));
    return icon;
}

}  // namespace splash::dialog::qt
