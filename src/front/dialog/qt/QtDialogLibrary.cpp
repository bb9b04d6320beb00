#include "front/dialog/qt/QtDialogLibrary.h"

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "front/dialog/common/DialogEntry.h"
#include "front/dialog/qt/AppIcon.h"
#include "front/dialog/qt/DialogLanguage.h"
#include "front/dialog/qt/QtDialogWindow.h"
#include "system/app/DialogTemplate.h"
#include "system/app/Resources.h"
#include "system/app/SplashUpdateApp.h"

namespace splash::dialog::qt {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

int exitCode_ = 2;
QtMessageHandler passOn_ = nullptr;
std::vector<HeldMessage> held_;

QString FirstLine(const QString& message) { return message.trimmed().section(QLatin1Char('\n'), 0, 0); }

// Why the display could not be used: the first thing the platform plugins
// said ("could not connect to display :99"), which the fatal message after
// them ("no Qt platform plugin could be initialized") does not repeat.
QString Reason(const QString& fatal) {
    for (const HeldMessage& message : held_) {
        if (message.type != QtDebugMsg && message.type != QtInfoMsg && message.category.startsWith("qt.qpa")) {
            return FirstLine(message.text);
        }
    }
    return FirstLine(fatal);
}

void EndOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        held_.push_back({type, QByteArray(context.category), message});
        return;
    }
    std::fprintf(stderr, "splash-update: the display cannot be used: %s\nsplash-update: %s\n",
                 qPrintable(Reason(message)), RunHeadlessInstead().c_str());
    std::fflush(stderr);
    std::_Exit(exitCode_);
}

// Qt ends the program with abort() when the window system named in the
// environment cannot be reached (a DISPLAY with no server behind it, a dead
// WAYLAND_DISPLAY, a QT_QPA_PLATFORM that does not load). While this guard
// lives, the program ends instead with the exit code given, after saying on
// stderr why, in the toolkit's own words for the display it tried, and how
// to run headless, as when no display is named at all. The toolkit's other
// messages meanwhile are held back, and passed on as usual once the guard
// ends with the display open.
class UnreachableDisplayExit {
public:
    explicit UnreachableDisplayExit(int exitCode);
    ~UnreachableDisplayExit();
    UnreachableDisplayExit(const UnreachableDisplayExit&) = delete;
    UnreachableDisplayExit& operator=(const UnreachableDisplayExit&) = delete;

private:
    QtMessageHandler previous_;
};

UnreachableDisplayExit::UnreachableDisplayExit(int exitCode) {
    exitCode_ = exitCode;
    held_.clear();
    previous_ = qInstallMessageHandler(EndOnFatal);
    passOn_ = previous_;
}

UnreachableDisplayExit::~UnreachableDisplayExit() {
    qInstallMessageHandler(previous_);
    for (const HeldMessage& message : held_) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        if (passOn_) passOn_(message.type, context, message.text);
    }
    held_.clear();
}

}  // namespace

void DescribeApplication(QCoreApplication& application) {
    application.setApplicationName(QStringLiteral("splash-update"));
    application.setApplicationVersion(QString::fromLatin1(PROGRAM_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("splash-update"));
    QGuiApplication::setWindowIcon(ApplicationIcon());
}

int RunQtDialog(Platform& platform, int argc, char** argv, const std::string& usbDiskDir,
                   ProgramCallbacks hooks, int exitCodeWithoutDisplay) {
    int qtArgc = argc;
    std::optional<UnreachableDisplayExit> guard(std::in_place, exitCodeWithoutDisplay);
    QApplication application(qtArgc, argv);
    guard.reset();
    DescribeApplication(application);
    const DialogLanguage language;

    QtDialogWindow window(usbDiskDir);
    static_cast<ProgramCallbacks&>(window) = std::move(hooks);
    SplashUpdateApp app(platform, window);
    app.InitInstance();
    return app.ExitCode();
}

std::unique_ptr<QMessageBox> StartupErrorBox(const std::string& reason) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Critical, QString::fromUtf16(SplashUpdateDialogTemplate().caption),
        QString::fromStdString(reason), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void ShowStartupError(int argc, char** argv, const std::string& reason, int exitCodeWithoutDisplay) {
    // Declared first: the application keeps a reference to the count to the end.
    int qtArgc = argc;
    std::optional<QApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        const UnreachableDisplayExit guard(exitCodeWithoutDisplay);
        application.emplace(qtArgc, argv);
        DescribeApplication(*application);
    }
    const DialogLanguage language;  // the OK button in the dialog's language
    StartupErrorBox(reason)->exec();
}

}  // namespace splash::dialog::qt
