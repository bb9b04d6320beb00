#include "gui/NoDisplayExit.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace splash::gui {

namespace {

int exitCode_ = 2;
QtMessageHandler passOn_ = nullptr;

void EndOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (passOn_) passOn_(type, context, message);
        return;
    }
    const QString firstLine = message.trimmed().section(QLatin1Char('\n'), 0, 0);
    std::fprintf(stderr, "splash-update: the display cannot be used: %s\n", qPrintable(firstLine));
    std::fflush(stderr);
    std::_Exit(exitCode_);
}

}  // namespace

NoDisplayExit::NoDisplayExit(int exitCode) {
    exitCode_ = exitCode;
    previous_ = qInstallMessageHandler(EndOnFatal);
    passOn_ = previous_;
}

NoDisplayExit::~NoDisplayExit() {
    qInstallMessageHandler(previous_);
}

}  // namespace splash::gui
