/*
 * Turns the dialog's file settings into a request, runs Qt's chooser on it and hands back the
 * chosen path as encoded bytes. HostPathAsIs decodes such bytes with the matching QFile function.
 */
#include "front/dialog/qt/FileChooser.h"

#include <QFile>

#include "front/dialog/qt/ChooserLook.h"
#include "front/dialog/qt/QStringFromUtf16.h"

namespace splash::dialog::qt {

QStringList NameFiltersOf(const char16_t* filter) {
    QStringList filters;
    // For example, "Pictures|*.bmp;*.png||" splits into four parts: the first pair becomes
    // "Pictures (*.bmp *.png)", and the second, both empty, ends the loop. A last part without a
    // partner is ignored.
    const QStringList parts = FromWide(filter).split(QLatin1Char('|'));
    // The list ends with a '|' (or an empty pair), after which nothing counts.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified());
    }
    return filters;
}

FileChooserRequest RequestFor(const FileDialogSettings& settings, const QString& startDirectory) {
    const bool mustExist = (settings.flags & OFN_FILEMUSTEXIST) != 0;
    return {settings, startDirectory, NameFiltersOf(settings.filter),
            mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile};
}

int RunHostFileDialog(const FileChooserRequest& request, QWidget* parent, std::string& hostPath) {
    QFileDialog chooser(parent, QString(), request.startDirectory);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(request.fileMode);
    chooser.setOption(QFileDialog::HideNameFilterDetails);
    chooser.setNameFilters(request.nameFilters);
    if (request.settings.defaultExtension) {
        chooser.setDefaultSuffix(FromWide(request.settings.defaultExtension));
    }
    if (request.settings.fileName) chooser.selectFile(FromWide(request.settings.fileName));
    // Declared after `chooser`, so it is destroyed first on both returns, while the chooser it
    // changes back still exists.
    const ChooserLook look(chooser, request.startDirectory);
    // On a cancel `hostPath` keeps what it held; it is written only with IDOK.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return IDCANCEL;
    hostPath = QFile::encodeName(chooser.selectedFiles().front()).toStdString();
    return IDOK;
}

std::u16string HostPathAsIs(const std::string& hostPath) {
    return QFile::decodeName(QByteArray::fromStdString(hostPath)).toStdU16String();
}

}  // namespace splash::dialog::qt
