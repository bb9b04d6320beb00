// The window is built as dialog template 102 describes it.
#include <QFontDatabase>
#include <QLabel>
#include <QScrollBar>

#include "DialogFixture.h"
#include "front/dialog/qt/DialogMeasures.h"
#include "system/app/DialogTemplate.h"
#include "front/dialog/qt/TemplateDialog.h"

namespace splash::dialog::qt::test {
namespace {

using DialogLayoutTest = DialogFixture;

// Expected pixel rectangle for a rectangle in dialog units. It relies on MapDialogRect, whose
// arithmetic has its own tests with fixed numbers.
QRect PixelsOf(int x, int y, int cx, int cy, BaseUnits base) {
    const PixelRect r = MapDialogRect(x, y, cx, cy, base);
    return {r.x, r.y, r.width, r.height};
}

TEST_F(DialogLayoutTest, ControlsStandWhereTheDialogUnitsPutThem) {
    Inspect([this] {
        TemplateDialog* dialog = window.dialog();
        const BaseUnits base = dialog->baseUnits();
        const QFontMetrics metrics(dialog->font());
        // The horizontal unit is the average width of the 52 letters. Adding 26, half of 52, makes
        // the integer division round to the nearest: a total of 390 pixels is 7.5 per letter and
        // gives 416 / 52 = 8.
        EXPECT_EQ(base.x, (metrics.horizontalAdvance(QStringLiteral(
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) +
                           26) /
                              52);
        EXPECT_EQ(base.y, metrics.height());

        struct Expected {
            int id;
            int x, y, cx, cy;
        } const controls[] = {
            {IDC_BUTTON_BROWSE, 171, 7, 50, 14},  {IDC_EDIT_PATH, 47, 7, 118, 14},
            {IDC_BUTTON_UPDATE, 171, 24, 50, 14}, {IDC_STATIC, 7, 10, 33, 8},
            {IDC_EDIT_LOG, 7, 42, 213, 72},
        };
        for (const Expected& c : controls) {
            // ASSERT_NE returns only from this lambda; Inspect still closes the dialog afterwards.
            ASSERT_NE(window.Control(c.id), nullptr) << "control " << c.id;
            EXPECT_EQ(window.Control(c.id)->geometry(), PixelsOf(c.x, c.y, c.cx, c.cy, base))
                << "control " << c.id;
        }
        // Browse, worked out by hand: x = 171 * bx / 4, y = 7 * by / 8, rounded.
        EXPECT_EQ(window.Control(IDC_BUTTON_BROWSE)->x(), (171 * base.x + 2) / 4);
        // Adding half the divisor rounds to the nearest. With a base height of 15 this is (210 +
        // 4) / 8 = 26, for an exact 26.25.
        EXPECT_EQ(window.Control(IDC_BUTTON_BROWSE)->height(), (14 * base.y + 4) / 8);
        // The template's 228 by 119 units scale like the controls: base units of 8 by 16 would
        // make 456 by 238 pixels.
        EXPECT_EQ(dialog->size(), QSize(MulDiv(228, base.x, 4), MulDiv(119, base.y, 8)));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    });
}

TEST_F(DialogLayoutTest, CaptionTextsAndFontAreTheTemplates) {
    Inspect([this] {
        EXPECT_EQ(window.dialog()->windowTitle(), QStringLiteral("开机图片修改程序"));
        EXPECT_EQ(Button(IDC_BUTTON_BROWSE)->text(), QStringLiteral("浏览"));
        EXPECT_EQ(Button(IDC_BUTTON_UPDATE)->text(), QStringLiteral("更新"));
        auto* label = qobject_cast<QLabel*>(window.Control(IDC_STATIC));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("选择图片"));
        EXPECT_EQ(PathBox()->text(), QString());
        EXPECT_EQ(window.dialog()->font().pointSize(), 9);
        // Which family is right depends on the fonts installed on the machine, so the expected one
        // comes from ChooseFamily over the same lists. It is empty when no family suits, and then
        // there is nothing to compare.
        const QString expected =
            ChooseFamily(QStringLiteral("宋体"), QFontDatabase::families(),
                         QFontDatabase::families(QFontDatabase::SimplifiedChinese));
        if (!expected.isEmpty()) {
            EXPECT_EQ(window.dialog()->font().family(), expected);
        }
        EXPECT_EQ(window.dialog()->pos(), QPoint(0, 0));
    });
}

// A frame of the template's size: nothing to maximise, only the close box.
TEST_F(DialogLayoutTest, TheFixedFrameAsksForNoMaximiseButton) {
    Inspect([this] {
        const Qt::WindowFlags flags = window.dialog()->windowFlags();
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        // This hint switches off the window's default title bar buttons, so that only those asked
        // for by their own flags remain.
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(window.dialog()->minimumSize(), window.dialog()->maximumSize());
    });
}

// What a screen reader says for each control: a button's text, the path
// box's label, and the log what it is; the label itself names no control of its own.
TEST_F(DialogLayoutTest, EveryControlHasItsAccessibleName) {
    Inspect([this] {
        const struct {
            int id;
            QString name;
        } names[] = {
            {IDC_BUTTON_BROWSE, QStringLiteral("浏览")}, {IDC_EDIT_PATH, QStringLiteral("选择图片")},
            {IDC_BUTTON_UPDATE, QStringLiteral("更新")}, {IDC_EDIT_LOG, QStringLiteral("日志")},
            {IDC_STATIC, QString()},
        };
        // The label's expected name is the empty string, so a label that took its own text as its
        // accessible name would fail here.
        for (const auto& [id, name] : names) {
            ASSERT_NE(window.Control(id), nullptr) << "control " << id;
            EXPECT_EQ(window.Control(id)->accessibleName(), name) << "control " << id;
        }
    });
}

TEST_F(DialogLayoutTest, FocusStartsOnBrowseAndTabFollowsTheTemplate) {
    Inspect([this] {
        EXPECT_EQ(window.dialog()->focusWidget(), Button(IDC_BUTTON_BROWSE));
        // The focus chain links widgets whether or not they accept focus, so the label stands in
        // it between Update and the log.
        QWidget* const order[] = {Button(IDC_BUTTON_BROWSE), PathBox(), Button(IDC_BUTTON_UPDATE),
                                  window.Control(IDC_STATIC), LogBox()};
        // Five controls make four pairs. What follows the log is left open, because the chain is a
        // ring that also runs through other widgets.
        for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
            EXPECT_EQ(order[i]->nextInFocusChain(), order[i + 1]) << "after control " << i;
        }
        EXPECT_EQ(window.Control(IDC_STATIC)->focusPolicy(),
                  Qt::NoFocus);  // a label is no tab stop
        // Skips order[3], the label, which Tab must pass over.
        for (QWidget* stop : {order[0], order[1], order[2], order[4]}) {
            EXPECT_TRUE(stop->focusPolicy() & Qt::TabFocus);
        }
    });
}

TEST_F(DialogLayoutTest, NoPushButtonIsTheDefault) {
    Inspect([this] {
        for (const int id : {IDC_BUTTON_BROWSE, IDC_BUTTON_UPDATE}) {
            EXPECT_FALSE(Button(id)->isDefault()) << "button " << id;
            // Qt turns autoDefault on for push buttons in a dialog, and such a button becomes the
            // default when it gets the focus. Both properties must therefore be off, or Enter
            // could press a button instead of being the dialog's OK.
            EXPECT_FALSE(Button(id)->autoDefault()) << "button " << id;
        }
        Button(IDC_BUTTON_UPDATE)->setFocus();  // focus does not make it the default either
        EXPECT_FALSE(Button(IDC_BUTTON_UPDATE)->isDefault());
    });
}

TEST_F(DialogLayoutTest, LogWrapsAndScrollsOnlyDownwards) {
    Inspect([this] {
        QPlainTextEdit* log = LogBox();
        // The log has to stay editable: Ctrl+Enter types a new line into it.
        EXPECT_FALSE(log->isReadOnly());
        // Lines wrap at the width of the box, so no text runs past its right edge and the
        // horizontal bar can stay off.
        EXPECT_EQ(log->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_TRUE(PathBox()->hasFrame());
    });
}

TEST_F(DialogLayoutTest, WindowCarriesBothIconImages) {
    Inspect([this] {
        // Lists the sizes of the images the icon holds, so a single image that Qt would scale to
        // the other size does not pass.
        const QList<QSize> sizes = window.dialog()->windowIcon().availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(32, 32)));
        EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    });
}

}  // namespace
}  // namespace splash::dialog::qt::test
