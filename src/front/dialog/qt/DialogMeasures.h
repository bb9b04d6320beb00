// The dialog's measures: the font it is drawn in, and the dialog units, the
// template's coordinates, which that font scales into pixels.
#pragma once

#include <QFont>
#include <QStringList>

namespace splash::dialog::qt {

// A horizontal dialog unit is a quarter of the font's average character
// width, a vertical one an eighth of its height.
struct BaseUnits {
    int x;
    int y;
};

struct PixelRect {
    int x;
    int y;
    int width;
    int height;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The family for a template face: the face itself when `installed` holds it
// (whatever its case), else the first of `cjk` (the faces that write
// simplified Chinese) whose name tells a Song or Ming style or a serif, else
// the first of `cjk`, else an empty string.
QString ChooseFamily(const QString& templateFace, const QStringList& installed,
                     const QStringList& cjk);

// The template's face at its point size, or the nearest the machine has; the
// application's default family when it has no CJK face at all.
QFont ChooseDialogFont(const QString& templateFace, int points);

// Average width of the 52 Latin letters, rounded, and the font's height.
BaseUnits BaseUnitsOf(const QFont& font);

// value * numerator / denominator, rounded half away from zero, as the
// platform scales dialog units.
int MulDiv(int value, int numerator, int denominator);

int HorizontalPixels(int dialogUnits, BaseUnits base);
int VerticalPixels(int dialogUnits, BaseUnits base);
PixelRect MapDialogRect(int x, int y, int cx, int cy, BaseUnits base);

}  // namespace splash::dialog::qt
