/*
 * Picks a font for the template's face and turns dialog units into pixels by that font's size. The
 * font comes first, BaseUnitsOf measures it, and the mapping functions take the result, rounding
 * through MulDiv.
 */
#include "front/dialog/qt/DialogMeasures.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <cstdint>

namespace splash::dialog::qt {

QString ChooseFamily(const QString& templateFace, const QStringList& installed,
                     const QStringList& cjk) {
    for (const QString& family : installed) {
        if (family.compare(templateFace, Qt::CaseInsensitive) == 0) return family;
    }
    // The template's face is a Song (Ming) face: the nearest kind is another one.
    static const QStringList kSongStyle{QStringLiteral("song"), QStringLiteral("sung"),
                                        QStringLiteral("ming"), QStringLiteral("serif")};
    // The order of `cjk` decides, not that of the words: the first family that contains any of
    // them wins.
    for (const QString& family : cjk) {
        for (const QString& word : kSongStyle) {
            if (family.contains(word, Qt::CaseInsensitive)) return family;
        }
    }
    return cjk.isEmpty() ? QString() : cjk.front();
}

QFont ChooseDialogFont(const QString& templateFace, int points) {
    QFont font = QApplication::font();
    const QString family = ChooseFamily(templateFace, QFontDatabase::families(),
                                        QFontDatabase::families(QFontDatabase::SimplifiedChinese));
    if (!family.isEmpty()) font.setFamily(family);
    font.setPointSize(points);
    return font;
}

BaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Adding 26, half of 52, rounds to the nearest: 390 pixels give 416 / 52 = 8, while 389 give
    // 7.
    return {(letters + 26) / 52, metrics.height()};
}

int MulDiv(int value, int numerator, int denominator) {
    // In 64 bits the product of two ints cannot overflow.
    const std::int64_t product = std::int64_t{value} * numerator;
    const std::int64_t half = denominator / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (product < 0 ? -product : product);
    const std::int64_t divisor = denominator < 0 ? -std::int64_t{denominator} : denominator;
    // Half is added to the magnitude and the sign put back after, so halves go away from zero: -5
    // * 2 / 4 becomes (10 + 2) / 4 = 3, then -3. The denominator must not be zero.
    const std::int64_t rounded = (magnitude + (half < 0 ? -half : half)) / divisor;
    return static_cast<int>(negative ? -rounded : rounded);
}

int HorizontalPixels(int dialogUnits, BaseUnits base) {
    return MulDiv(dialogUnits, base.x, 4);
}

int VerticalPixels(int dialogUnits, BaseUnits base) {
    return MulDiv(dialogUnits, base.y, 8);
}

// Position and size are rounded separately, so a right edge can differ from its own mapping: with
// base.x 7, x = 3 and cx = 3 give 5 + 5 = 10, but 6 units give 11.
PixelRect MapDialogRect(int x, int y, int cx, int cy, BaseUnits base) {
    return {HorizontalPixels(x, base), VerticalPixels(y, base), HorizontalPixels(cx, base),
            VerticalPixels(cy, base)};
}

}  // namespace splash::dialog::qt
