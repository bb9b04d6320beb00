// An error before the dialog appears is shown in a message box too, since a
// program started from a menu has nobody reading its stderr.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "front/dialog/qt/QtDialogLibrary.h"

namespace splash::dialog::qt {
namespace {

TEST(StartupErrorTest, TheBoxHasTheDialogsCaptionAndTheReason) {
    const std::string busy =
        "board /b is busy: splash-board (process 4711) is using it; set SPLASH_BOARD_WAIT=SECONDS to wait longer";
    const auto box = StartupErrorBox(busy);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("开机图片修改程序"));
    EXPECT_EQ(box->text(), QString::fromStdString(busy));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);  // a path with '<' shows as it is
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
}

TEST(StartupErrorTest, ShowingItWaitsUntilItIsClosed) {
    QString shown;
    QObject context;
    QTimer::singleShot(0, &context, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    char name[] = "splash-update";
    char* argv[] = {name, nullptr};
    ShowStartupError(1, argv, "SPLASH_BOARD names /nowhere, which is not a board", 2);
    EXPECT_EQ(shown, QStringLiteral("SPLASH_BOARD names /nowhere, which is not a board"));
}

}  // namespace
}  // namespace splash::dialog::qt
