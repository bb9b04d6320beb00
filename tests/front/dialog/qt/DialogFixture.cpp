/*
 * Runs a real SplashUpdateDialog over a scripted platform and lets a test act on it while it is
 * modal. Run queues the test's steps, enters DoModal and hands back its result; Inspect wraps Run
 * for tests that only look and do not end the dialog themselves. The remaining helpers find
 * controls in the shared window and send them input, so they belong inside the steps.
 */
#include "DialogFixture.h"

#include <QTest>
#include <QTimer>

#include "front/dialog/qt/TemplateDialog.h"
#include "system/app/SplashUpdateDialog.h"

namespace splash::dialog::qt::test {

DialogFixture::DialogFixture() {
    // The host's file dialog would wait for a user who is not there.
    window.fileChooser = [](const FileChooserRequest&, std::string&) {
        ADD_FAILURE() << "the file chooser was opened";
        return IDCANCEL;
    };
}

int DialogFixture::Run(const std::function<void()>& steps) {
    SplashUpdateDialog dialog(board, window);
    // Cancels the steps when the modal loop never runs them.
    QObject context;
    // A zero timer fires only once an event loop runs, so the steps queued here execute inside
    // DoModal below.
    QTimer::singleShot(0, &context, [this, &steps] {
        steps();
        if (window.dialog() != nullptr && window.dialog()->isVisible()) {
            ADD_FAILURE() << "the dialog is still open after the test's steps";
            window.dialog()->done(IDCANCEL);
        }
    });
    return dialog.DoModal();
}

void DialogFixture::Inspect(const std::function<void()>& steps) {
    Run([this, &steps] {
        steps();
        // Closing the dialog here comes before Run's own check, which would otherwise count it as
        // left open.
        if (window.dialog()->isVisible()) window.dialog()->done(IDCANCEL);
    });
}

// Null if the control with this id is not a push button.
QPushButton* DialogFixture::Button(int id) const {
    return qobject_cast<QPushButton*>(window.Control(id));
}

QLineEdit* DialogFixture::PathBox() const {
    return qobject_cast<QLineEdit*>(window.Control(IDC_EDIT_PATH));
}

QPlainTextEdit* DialogFixture::LogBox() const {
    return qobject_cast<QPlainTextEdit*>(window.Control(IDC_EDIT_LOG));
}

void DialogFixture::TypePath(const QString& text) {
    PathBox()->setFocus();
    QTest::keyClicks(PathBox(), text);
}

void DialogFixture::Click(int buttonId) {
    QTest::mouseClick(Button(buttonId), Qt::LeftButton);
}

}  // namespace splash::dialog::qt::test
