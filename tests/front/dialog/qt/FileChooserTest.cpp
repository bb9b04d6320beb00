/*
 * Checks how the settings of a platform file dialog become a Qt file dialog, and what comes back
 * from it. The conversions are compared directly, without a window. The other tests run the real
 * dialog on a temporary directory: RunHostFileDialog blocks until the dialog ends, so a zero-delay
 * timer is started first and fires inside the dialog's event loop, where the test looks at the
 * dialog and ends it. A flag set there proves that a dialog was really open. Some tests also read
 * the settings Qt keeps for the user, because a chooser must leave them as they were.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "front/dialog/qt/FileChooser.h"

namespace splash::dialog::qt {
namespace {

// The filter is a row of name and pattern pairs divided by bars. Pictures with *.bmp;*.dib becomes
// Pictures (*.bmp *.dib), the semicolon turning into a space. One or two closing bars add no
// further entry, and both empty and null give an empty list.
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
    // Without the must-exist flag the user may also enter the name of a file that is not there.
    EXPECT_EQ(RequestFor(anyFile, QString()).fileMode, QFileDialog::AnyFile);
}

TEST(RunHostFileDialogTest, OpensOnTheDiskWithTheFilterAndAnswersTheChosenFile) {
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    const QString picture = disk.filePath(QStringLiteral("Logo.bmp"));
    QFile file(picture);
    // An empty file is enough: the chooser asks that it exists, not that it is a picture.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const FileDialogSettings settings{nullptr, nullptr, OFN_FILEMUSTEXIST, u"bmp|*.bmp|"};
    const FileChooserRequest request = RequestFor(settings, disk.path());
    QObject context;
    bool seen = false;
    // The lambda may capture by reference because it runs while RunHostFileDialog is still
    // blocking in this scope. If the test ends early, the context object goes away and cancels the
    // timer.
    QTimer::singleShot(0, &context, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        if (chooser == nullptr) {
            ADD_FAILURE() << "no file dialog is open";
            // Some other modal window would keep the event loop running, so it is closed to let
            // the test end.
            if (modal != nullptr) modal->close();
            return;
        }
        seen = true;
        EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(chooser->nameFilters(), QStringList{QStringLiteral("bmp (*.bmp)")});
        // The user sees the name of the filter without its pattern, while nameFilters still holds
        // the full text.
        EXPECT_TRUE(chooser->testOption(QFileDialog::HideNameFilterDetails));
        EXPECT_EQ(chooser->directory().absolutePath(), QDir(disk.path()).absolutePath());
        chooser->selectFile(picture);
        // accept is public in QDialog but protected in QFileDialog. The call is virtual, so the
        // file dialog's own version with its checks of the selected file still runs.
        static_cast<QDialog*>(chooser)->accept();  // as the Open button does
    });
    std::string hostPath;
    const int answer = RunHostFileDialog(request, nullptr, hostPath);
    EXPECT_TRUE(seen);
    EXPECT_EQ(answer, IDOK);
    // The answer is in the byte encoding of the file system, so the expected path is encoded the
    // same way.
    EXPECT_EQ(hostPath, QFile::encodeName(picture).toStdString());
}

TEST(RunHostFileDialogTest, CancelAnswersIdCancel) {
    const FileDialogSettings settings{nullptr, nullptr, OFN_FILEMUSTEXIST, u"bmp|*.bmp|"};
    QObject context;
    QTimer::singleShot(0, &context, [] {
        // Closing the window counts as cancelling. The caller's string must then keep its value,
        // which the preset text makes visible.
        if (QWidget* chooser = QApplication::activeModalWidget()) chooser->close();
    });
    std::string hostPath = "unchanged";
    EXPECT_EQ(RunHostFileDialog(RequestFor(settings, QString()), nullptr, hostPath), IDCANCEL);
    EXPECT_EQ(hostPath, "unchanged");
}


// Runs the host's chooser on `disk` with `steps` inside it; they end it.
void WithChooserOn(const QString& disk, const std::function<void(QFileDialog&)>& steps) {
    const FileDialogSettings settings{nullptr, nullptr, OFN_FILEMUSTEXIST, u"bmp|*.bmp|"};
    QObject context;
    bool seen = false;
    QTimer::singleShot(0, &context, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (chooser == nullptr) return;
        seen = true;
        steps(*chooser);
        // The steps need not end the dialog themselves. This also covers a failed ASSERT in them,
        // which returns from the steps early and would otherwise leave the modal loop running.
        if (chooser->isVisible()) chooser->reject();
    });
    std::string hostPath;
    RunHostFileDialog(RequestFor(settings, disk), nullptr, hostPath);
    EXPECT_TRUE(seen) << "no file dialog was open";
}

// The view is found by the object name it has inside Qt's own widget dialog; the result is null
// when there is no such view, as in a native dialog.
QTreeView* DetailView(QFileDialog& chooser) { return chooser.findChild<QTreeView*>(QStringLiteral("treeView")); }

TEST(RunHostFileDialogTest, TheUsbDiskIsTheFirstPlace) {
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    WithChooserOn(disk.path(), [&](QFileDialog& chooser) {
        const QList<QUrl> places = chooser.sidebarUrls();
        ASSERT_FALSE(places.isEmpty());
        EXPECT_EQ(places.front(), QUrl::fromLocalFile(disk.path()));
        // The disk is put in front without a second entry for it further down.
        EXPECT_EQ(places.count(QUrl::fromLocalFile(disk.path())), 1);
    });
}

// However narrow the user left the places (Qt keeps their width for every
// chooser of the user's): they are as wide as their names, the view keeping
// most of the width.
TEST(RunHostFileDialogTest, ThePlacesShowTheirNamesWhole) {
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    QSettings qtSettings(QSettings::UserScope, QStringLiteral("QtProject"));
    // Keeps the user's real width for the end of the test; the value is invalid if none was
    // stored.
    const QVariant userWidth = qtSettings.value(QStringLiteral("FileDialog/sidebarWidth"));
    // A width of 40 stands for a user who made the places very narrow. The sync writes it out so
    // that the chooser finds it when it opens.
    qtSettings.setValue(QStringLiteral("FileDialog/sidebarWidth"), 40);
    qtSettings.sync();
    const QString disk = parent.filePath(QStringLiteral("the board's usbdisk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    int fitted = 0;
    WithChooserOn(disk, [&](QFileDialog& chooser) {
        auto* places = chooser.findChild<QListView*>(QStringLiteral("sidebar"));
        ASSERT_NE(places, nullptr);
        const QModelIndex first = places->model()->index(0, 0);
        EXPECT_EQ(first.data().toString(), QStringLiteral("the board's usbdisk"));
        // The room inside the list must hold the whole first entry, and the next check limits the
        // list to a third of the chooser, so a fix for long names cannot crowd out the files.
        EXPECT_GE(places->viewport()->width(), places->sizeHintForIndex(first).width());
        EXPECT_LE(places->width(), chooser.width() / 3);
        fitted = places->width();
    });
    qtSettings.sync();
    // The chooser widens the places for itself only: after it closes, the stored width must still
    // be smaller than the fitted one.
    EXPECT_LT(qtSettings.value(QStringLiteral("FileDialog/sidebarWidth")).toInt(), fitted)
        << "the fitted width is not kept for the user's other choosers";
    if (userWidth.isValid()) {
        qtSettings.setValue(QStringLiteral("FileDialog/sidebarWidth"), userWidth);
    } else {
        // If nothing was stored before, the key is removed, so that Qt goes back to its default.
        qtSettings.remove(QStringLiteral("FileDialog/sidebarWidth"));
    }
}

// Qt saves a chooser's places and columns for every program of the user's:
// the next chooser, in any program, has them as the user left them.
TEST(RunHostFileDialogTest, TheUsersOwnPlacesAndColumnsAreWhatIsSaved) {
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    QByteArray columnsBefore;
    QList<QUrl> placesBefore;
    {
        // A plain Qt dialog loads the saved places and columns even without being shown. The block
        // destroys it before the chooser runs, so it cannot mix its own state into what is saved
        // later.
        QFileDialog before;
        // The widget dialog is asked for because a native one has no detail view to read.
        before.setOption(QFileDialog::DontUseNativeDialog);
        placesBefore = before.sidebarUrls();
        columnsBefore = DetailView(before)->header()->saveState();
    }
    // No steps at all: merely opening and cancelling the chooser must leave the saved state alone.
    WithChooserOn(disk.path(), [](QFileDialog&) {});
    QFileDialog after;
    after.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(after.sidebarUrls(), placesBefore);
    EXPECT_FALSE(after.sidebarUrls().contains(QUrl::fromLocalFile(disk.path())));
    // The saved state covers the whole header, so a changed order or sorting would fail here as
    // well as a changed width.
    EXPECT_EQ(DetailView(after)->header()->saveState(), columnsBefore);
}

// Size, type and date show whole, however long the words (the chooser speaks
// the dialog's language, whose words Qt's own widths do not allow for).
TEST(RunHostFileDialogTest, TheDetailColumnsAreAsWideAsWhatTheyShow) {
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    // The long name competes for width with the other columns, and the file's size gives the size
    // column a text of several characters.
    QFile file(disk.filePath(QStringLiteral("a picture with a rather long name of its own.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(308278, 'x'));
    file.close();
    WithChooserOn(disk.path(), [&](QFileDialog& chooser) {
        QTreeView* view = DetailView(chooser);
        ASSERT_NE(view, nullptr);
        auto* model = qobject_cast<QFileSystemModel*>(view->model());
        ASSERT_NE(model, nullptr);
        QHeaderView* header = view->header();
        const QModelIndex root = model->index(disk.path());
        // The chooser lists the disk in a thread of its own: waited for, and
        // for the widths to follow what it found.
        const auto fitted = [&] {
            // The disk holds one file, so any other row count means that the listing has not
            // arrived yet.
            if (model->rowCount(root) != 1) return false;
            // Column 0 is the name, which may be cut short, so the checks of the width start at 1.
            for (int column = 1; column < header->count(); ++column) {
                const QModelIndex shown = model->index(0, column, root);
                if (header->sectionSize(column) < view->sizeHintForIndex(shown).width()) return false;
            }
            return true;
        };
        // qWaitFor keeps processing events, which the results from the listing thread need to
        // reach the model. It returns as soon as the widths fit and gives up after 10 seconds.
        EXPECT_TRUE(QTest::qWaitFor(fitted, 10000));
        for (int column = 1; column < header->count(); ++column) {
            const QString shown = model->index(0, column, root).data().toString();
            EXPECT_FALSE(shown.isEmpty()) << column;
            // Measures the text itself, independently of the view's size hint on which the wait
            // above relied.
            EXPECT_GE(header->sectionSize(column), view->fontMetrics().horizontalAdvance(shown))
                << column << ": " << shown.toStdString();
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "the heading, " << column;
        }
        // The name takes the rest of the view: no column is pushed out of sight.
        int total = 0;
        for (int column = 0; column < header->count(); ++column) total += header->sectionSize(column);
        // The columns together, the name included, fit into the view, so nothing has to be
        // scrolled sideways.
        EXPECT_LE(total, view->viewport()->width());
    });
}

}  // namespace
}  // namespace splash::dialog::qt
