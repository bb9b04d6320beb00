// The open-file chooser behind the Browse button.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "system/app/DialogWindow.h"

class QWidget;

namespace splash::dialog::qt {

// What the chooser is asked for: the dialog's own settings and how the host's
// file dialog puts them.
struct FileChooserRequest {
    FileDialogSettings settings;
    QString startDirectory;   // the board's USB disk
    QStringList nameFilters;  // "shown (patterns)"
    QFileDialog::FileMode fileMode;
};

// Answers IDOK with the chosen file's host path, or IDCANCEL.
using FileChooser = std::function<int(const FileChooserRequest&, std::string& hostPath)>;


// "shown|pattern|..." pairs as the host's name filters; patterns separated by
// ';' become space-separated. The details stay out of sight, so a filter is
// shown as its own text alone.
QStringList NameFiltersOf(const char16_t* filter);

FileChooserRequest RequestFor(const FileDialogSettings& settings, const QString& startDirectory);

// The host's own file dialog, owned by `parent`, with the start directory (the
// board's USB disk) among its places and its columns fitted (ChooserLook).
int RunHostFileDialog(const FileChooserRequest& request, QWidget* parent, std::string& hostPath);

// A host path in UTF-16, unchanged otherwise: what a file off the USB disk is called.
std::u16string HostPathAsIs(const std::string& hostPath);

}  // namespace splash::dialog::qt
