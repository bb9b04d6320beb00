#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "front/dialog/qt/FileChooser.h"

namespace splash::dialog::qt {
namespace {

TEST(NameFiltersOfTest, PairsBecomeHostFilters) {
    struct Case {
        const char16_t* filter;
        QStringList expected;
    } const cases[] = {
        {u"bmp|*.bmp|", {QStringLiteral("bmp (*.bmp)")}},
        {u"Pictures|*.bmp;*.dib|All|*.*||",
         {QStringLiteral("Pictures (*.bmp *.dib)"), QStringLiteral("All (*.*)")}},
        {u"", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameFiltersOf(c.filter), c.expected)
            << (c.filter ? QString::fromUtf16(c.filter).toStdString() : "null");
    }
}

TEST(RequestForTest, MustExistChoosesExistingFilesOnly) {
    const FileDialogSettings settings{nullptr, nullptr, OFN_FILEMUSTEXIST, u"bmp|*.bmp|"};
    const FileChooserRequest request = RequestFor(settings, QStringLiteral("/disk"));
    EXPECT_EQ(request.fileMode, QFileDialog::ExistingFile);
    EXPECT_EQ(request.startDirectory, QStringLiteral("/disk"));
    EXPECT_EQ(request.nameFilters, QStringList{QStringLiteral("bmp (*.bmp)")});
    const FileDialogSettings anyFile{nullptr, nullptr, 0, u"bmp|*.bmp|"};
    EXPECT_EQ(RequestFor(anyFile, QString()).fileMode, QFileDialog::AnyFile);
}

TEST(RunHostFileDialogTest, OpensOnTheDiskWithTheFilterAndAnswersTheChosenFile) {
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    const QString picture = disk.filePath(QStringLiteral("Logo.bmp"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const FileDialogSettings settings{nullptr, nullptr, OFN_FILEMUSTEXIST, u"bmp|*.bmp|"};
    const FileChooserRequest request = RequestFor(settings, disk.path());
    QObject context;
    bool seen = false;
    QTimer::singleShot(0, &context, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        if (chooser == nullptr) {
            ADD_FAILURE() << "no file dialog is open";
            if (modal != nullptr) modal->close();
            return;
        }
        seen = true;
        EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(chooser->nameFilters(), QStringList{QStringLiteral("bmp (*.bmp)")});
        EXPECT_TRUE(chooser->testOption(QFileDialog::HideNameFilterDetails));
        EXPECT_EQ(chooser->directory().absolutePath(), QDir(disk.path()).absolutePath());
        chooser->selectFile(picture);
        static_cast<QDialog*>(chooser)->accept();  // as the Open button does
    });
    std::string hostPath;
    const int answer = RunHostFileDialog(request, nullptr, hostPath);
    EXPECT_TRUE(seen);
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(hostPath, QFile::encodeName(picture).toStdString());
}

TEST(RunHostFileDialogTest, CancelAnswersIdCancel) {
    const FileDialogSettings settings{nullptr, nullptr, OFN_FILEMUSTEXIST, u"bmp|*.bmp|"};
    QObject context;
    QTimer::singleShot(0, &context, [] {
        if (QWidget* chooser = QApplication::activeModalWidget()) chooser->close();
    });
    std::string hostPath = "unchanged";
    EXPECT_EQ(RunHostFileDialog(RequestFor(settings, QString()), nullptr, hostPath), IDCANCEL);
    EXPECT_EQ(hostPath, "unchanged");
}

}  // namespace
}  // namespace splash::dialog::qt
