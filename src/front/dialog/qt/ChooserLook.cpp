#include "front/dialog/qt/ChooserLook.h"

#include <QFileDialog>

#include <algorithm>
#include <QHeaderView>
#include <QList>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>

namespace splash::dialog::qt {

namespace {

// The detail view of a chooser drawn with Qt's widgets; null for a native one.
QTreeView* DetailView(QFileDialog& chooser) {
    return chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
}

}  // namespace

ChooserLook::ChooserLook(QFileDialog& chooser, const QString& usbDiskDirectory) : chooser_(chooser) {
    AddThePlace(usbDiskDirectory);
    FitThePlaces();
    FitTheColumns();
}

ChooserLook::~ChooserLook() {
    if (!addedPlace_.isEmpty()) {
        // Places the user added meanwhile stay.
        QList<QUrl> places = chooser_.sidebarUrls();
        places.removeAll(addedPlace_);
        chooser_.setSidebarUrls(places);
    }
    if (QTreeView* view = DetailView(chooser_); view != nullptr && !userColumns_.isEmpty()) {
        view->header()->restoreState(userColumns_);
    }
    if (auto* split = chooser_.findChild<QSplitter*>(QStringLiteral("splitter")); split && userPlacesWidth_ >= 0) {
        const QList<int> sizes = split->sizes();
        split->setSizes({userPlacesWidth_, sizes[0] + sizes[1] - userPlacesWidth_});
    }
}

void ChooserLook::AddThePlace(const QString& usbDiskDirectory) {
    if (usbDiskDirectory.isEmpty() || DetailView(chooser_) == nullptr) return;
    const QUrl disk = QUrl::fromLocalFile(usbDiskDirectory);
    QList<QUrl> places = chooser_.sidebarUrls();
    if (places.contains(disk)) return;
    // First: it is where the picture has to be.
    places.prepend(disk);
    chooser_.setSidebarUrls(places);
    addedPlace_ = disk;
}

void ChooserLook::FitThePlaces() {
    auto* split = chooser_.findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* places = chooser_.findChild<QListView*>(QStringLiteral("sidebar"));
    if (split == nullptr || places == nullptr || split->count() != 2) return;
    // Before the chooser is laid out, as Qt sets the width it keeps: the
    // view takes whatever the chooser's width adds.
    const QList<int> sizes = split->sizes();
    // The widest name, the frame either side and room for a scroll bar; the
    // view keeps at least two thirds of the chooser's width.
    const int wanted = std::min(places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                                    places->verticalScrollBar()->sizeHint().width(),
                                chooser_.sizeHint().width() / 3);
    if (sizes[0] >= wanted) return;
    userPlacesWidth_ = sizes[0];
    split->setSizes({wanted, sizes[1]});
}

void ChooserLook::FitTheColumns() {
    QTreeView* view = DetailView(chooser_);
    if (view == nullptr) return;
    QHeaderView* header = view->header();
    userColumns_ = header->saveState();
    // Size, type and date as wide as the widest shown, kept so as files come
    // in; the name takes the rest of the width (a long one is elided).
    header->setStretchLastSection(false);
    for (int column = 0; column < header->count(); ++column) {
        header->setSectionResizeMode(column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
}

}  // namespace splash::dialog::qt
