/*
 * Checks the arithmetic that turns a dialog template's units and font into pixels and a usable
 * font. MulDiv does the rounding, MapDialogRect scales a rectangle by the base units, and
 * BaseUnitsOf measures those units from a font. ChooseFamily picks a family from given lists, so
 * it is tested with invented names, while ChooseDialogFont depends on the fonts installed.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>

#include "front/dialog/qt/DialogMeasures.h"

namespace splash::dialog::qt {
namespace {

// The negative row matters: -1 * 6 / 4 is -1.5 and must give -2, while adding half the divisor
// before a truncating division would give (-6 + 2) / 4 = -1.
TEST(MulDivTest, RoundsHalfAwayFromZero) {
    struct Case {
        int value, numerator, denominator, expected;
    } const cases[] = {
        {171, 7, 4, 299},  // 299.25
        {7, 15, 8, 13},    // 13.125
        {3, 5, 8, 2},      // 1.875
        {1, 6, 4, 2},      // 1.5
        {-1, 6, 4, -2},    // -1.5
        {50, 6, 4, 75},    // exact
        {0, 9, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.value, c.numerator, c.denominator), c.expected)
            << c.value << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(MapDialogRectTest, QuarterCharacterAcrossEighthLineDown) {
    EXPECT_EQ(MapDialogRect(171, 7, 50, 14, BaseUnits{8, 16}), (PixelRect{342, 14, 100, 28}));
    // Odd base units force rounding in each field: 299.25, 13.125, 87.5 and 26.25 become 299, 13,
    // 88 and 26.
    EXPECT_EQ(MapDialogRect(171, 7, 50, 14, BaseUnits{7, 15}), (PixelRect{299, 13, 88, 26}));
}

TEST(BaseUnitsOfTest, AverageLetterWidthAndHeight) {
    const QFont font = ChooseDialogFont(QStringLiteral("宋体"), 9);
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const BaseUnits base = BaseUnitsOf(font);
    EXPECT_EQ(base.x, (letters + 26) / 52);
    EXPECT_EQ(base.y, metrics.height());
    // A zero unit would shrink every control's position and width to nothing.
    EXPECT_GT(base.x, 0);
}

TEST(ChooseFamilyTest, TemplateFaceThenSongStyleThenAnyChineseFace) {
    const QString face = QStringLiteral("宋体");
    const QStringList cjk{QStringLiteral("Sans Hei"), QStringLiteral("Old Ming Light"),
                          QStringLiteral("Serif SC")};
    EXPECT_EQ(ChooseFamily(face, {QStringLiteral("Other"), face}, cjk), face);
    // The match ignores case and returns the installed spelling, not the one asked for.
    EXPECT_EQ(ChooseFamily(QStringLiteral("Face"), {QStringLiteral("face")}, cjk),
              QStringLiteral("face"));
    // The template's face is missing here, and a face in the Song style wins although another
    // Chinese face stands before it in the list.
    EXPECT_EQ(ChooseFamily(face, {QStringLiteral("Other")}, cjk), QStringLiteral("Old Ming Light"));
    // No name here counts as Song style, so the first Chinese face is taken.
    EXPECT_EQ(ChooseFamily(face, {}, {QStringLiteral("Sans Hei"), QStringLiteral("Kai")}),
              QStringLiteral("Sans Hei"));
    // With no Chinese face at all the answer is an empty string, which callers must check before
    // using it as a family.
    EXPECT_EQ(ChooseFamily(face, {QStringLiteral("Other")}, {}), QString());
}

TEST(ChooseDialogFontTest, TakesTheChosenFamilyAtTheTemplatesSize) {
    const QFont font = ChooseDialogFont(QStringLiteral("宋体"), 9);
    EXPECT_EQ(font.pointSize(), 9);
    const QString chosen = ChooseFamily(QStringLiteral("宋体"), QFontDatabase::families(),
                                        QFontDatabase::families(QFontDatabase::SimplifiedChinese));
    if (!chosen.isEmpty()) {
        EXPECT_EQ(font.family(), chosen);
    }
}

}  // namespace
}  // namespace splash::dialog::qt
