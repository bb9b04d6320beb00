// The dialog's font: the template's face when the machine has it, otherwise
// the closest kind of face it has, and the base units that font gives.
#pragma once

#include <QFont>
#include <QStringList>

#include "gui/DialogUnits.h"

namespace splash::gui {

// The first of `preferred` that `installed` holds, or an empty string.
QString FirstInstalledFamily(const QStringList& preferred, const QStringList& installed);

// The families to try for a template face, best first: the face itself,
// then Song-style (serif) CJK faces, then other CJK faces.
QStringList FamiliesFor(const QString& templateFace);

// The template's face at its point size, or the nearest the machine has; the
// application's default family when it has no CJK face at all.
QFont ChooseDialogFont(const QString& templateFace, int points);

// Average width of the 52 Latin letters, rounded, and the font's height.
BaseUnits BaseUnitsOf(const QFont& font);

}  // namespace splash::gui
