#include "gui/DialogFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

namespace splash::gui {

QString FirstInstalledFamily(const QStringList& preferred, const QStringList& installed) {
    for (const QString& family : preferred) {
        if (installed.contains(family, Qt::CaseInsensitive)) return family;
    }
    return {};
}

QStringList FamiliesFor(const QString& templateFace) {
    return {
        templateFace,
        QStringLiteral("AR PL UMing CN"),
        QStringLiteral("AR PL SungtiL GB"),
        QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("WenQuanYi Zen Hei"),
    };
}

QFont ChooseDialogFont(const QString& templateFace, int points) {
    QFont font = QApplication::font();
    QString family = FirstInstalledFamily(FamiliesFor(templateFace), QFontDatabase::families());
    if (family.isEmpty()) {
        // Any face that writes simplified Chinese shows the captions better than none.
        const QStringList cjk = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        if (!cjk.isEmpty()) family = cjk.front();
    }
    if (!family.isEmpty()) font.setFamily(family);
    font.setPointSize(points);
    return font;
}

BaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters + 26) / 52, metrics.height()};
}

}  // namespace splash::gui
