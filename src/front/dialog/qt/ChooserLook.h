// How the file chooser looks while it is open: the board's USB disk among its
// places, the places as wide as their names, and the detail view's columns as
// wide as what they show.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QFileDialog;

namespace splash::dialog::qt {

// Qt keeps one set of chooser settings for every program of the user's
// (~/.config/QtProject.conf: the places, their width, the columns' widths
// and modes) and saves it as a chooser ends. While this lives, the chooser
// has the disk as its first place, its places and columns fitted; at its end
// all are taken out of the chooser again, so that what is saved is the user's own. It must end
// before the chooser does. A chooser without Qt's own widgets (a native one)
// is left as it is.
class ChooserLook {
public:
    ChooserLook(QFileDialog& chooser, const QString& usbDiskDirectory);
    ~ChooserLook();
    ChooserLook(const ChooserLook&) = delete;
    ChooserLook& operator=(const ChooserLook&) = delete;

private:
    void AddThePlace(const QString& usbDiskDirectory);
    void FitThePlaces();
    void FitTheColumns();

    QFileDialog& chooser_;
    QUrl addedPlace_;        // empty when the disk was among the places already
    QByteArray userColumns_;  // the columns as the user's settings had them; empty when untouched
    int userPlacesWidth_ = -1;  // the places' width as the user's settings had it; -1 when untouched
};

}  // namespace splash::dialog::qt
