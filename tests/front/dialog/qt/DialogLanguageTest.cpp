// Qt's own texts inside the dialog, the file chooser's above all, are in the
// dialog's language, Chinese, whatever the desktop's language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include "front/dialog/qt/DialogLanguage.h"
#include "front/dialog/qt/FileChooser.h"

namespace splash::dialog::qt {
namespace {

// A probe for the translators installed at the moment: translate returns the source text "Cancel"
// when none of them knows it.
QString CancelText() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

TEST(DialogLanguageTest, QtsTextsAreChineseWhileItLives) {
    const QString english = CancelText();
    ASSERT_EQ(english, QStringLiteral("Cancel"));
    {
        // The inner block sets this object's lifetime, so the checks after the block see what its
        // destructor has put back.
        const DialogLanguage language;
        // Without Qt's translation files the texts below could not change, so the test stops here
        // and names the package to install.
        ASSERT_TRUE(language.translated()) << "Qt's translations are missing (qt6-translations-l10n)";
        EXPECT_EQ(CancelText(), QStringLiteral("取消"));
        EXPECT_EQ(QLocale().language(), QLocale::Chinese);
        EXPECT_EQ(QLocale().territory(), QLocale::China);
    }
    EXPECT_EQ(CancelText(), english);
    EXPECT_NE(QLocale().language(), QLocale::Chinese);
}

// The chooser the Browse button opens, as the user sees it.
TEST(DialogLanguageTest, TheFileChooserSpeaksChinese) {
    const DialogLanguage language;
    QStringList buttons;
    QString lookIn;
    QObject context;
    // RunHostFileDialog blocks until the chooser closes, so its texts are read from a timer that
    // fires inside the chooser's own loop.
    QTimer::singleShot(0, &context, [&buttons, &lookIn] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        for (const QAbstractButton* button : chooser->findChild<QDialogButtonBox*>()->buttons()) {
            buttons << button->text();
        }
        lookIn = chooser->labelText(QFileDialog::LookIn);
        // Dismissing the chooser lets the blocked call return, and it must report this as
        // IDCANCEL.
        chooser->reject();
    });
    FileChooserRequest request{{nullptr, nullptr, OFN_FILEMUSTEXIST, u"bmp|*.bmp|"},
                               QDir::tempPath(), {QStringLiteral("bmp (*.bmp)")}, QFileDialog::ExistingFile};
    std::string chosen;
    EXPECT_EQ(RunHostFileDialog(request, nullptr, chosen), IDCANCEL);
    // The order of the buttons depends on the platform's style, so they are sorted before they are
    // compared.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("打开(&O)")}));
    EXPECT_EQ(lookIn, QStringLiteral("查找范围："));
}

}  // namespace
}  // namespace splash::dialog::qt
