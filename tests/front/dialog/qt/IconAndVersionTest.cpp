/*
 * Checks the program's icon images and the name and version it gives to Qt, then holds the desktop
 * entry to the same values. The icon tests look at single images by size and at the finished icon
 * as a set. The version test fills in the running application object and reads the result back
 * through Qt's static getters. The version text is a literal in two tests, so a new version has to
 * be changed in both.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>

#include "front/dialog/qt/AppIcon.h"
#include "front/dialog/qt/QtDialogLibrary.h"
#include "system/app/Resources.h"

namespace splash::dialog::qt {
namespace {

TEST(AppIconTest, ThirtyTwoPixelsInSixteenColours) {
    const QImage image = IconImage(32);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_LE(image.colorCount(), 16);
}

TEST(AppIconTest, SixteenPixelsInUpTo256Colours) {
    const QImage image = IconImage(16);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_LE(image.colorCount(), 256);
    // The 32-pixel image has at most 16 colours, so a larger count shows this one has a palette of
    // its own.
    EXPECT_GT(image.colorCount(), 16);
}

TEST(AppIconTest, OnlyTheTwoSizes) {
    EXPECT_TRUE(IconImage(48).isNull());
    const QList<QSize> sizes = ApplicationIcon().availableSizes();
    EXPECT_EQ(sizes.size(), 2);
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
}

TEST(DescribeApplicationTest, VersionIsTheProgramsVersion) {
    DescribeApplication(*QCoreApplication::instance());
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.0.0.1"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("splash-update"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("splash-update"));
}

TEST(DesktopEntryTest, FormatVersionAndProgramVersion) {
    QFile entry(QStringLiteral(SPLASH_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("[Desktop Entry]"));
    // This is the version of the desktop entry format; the program's own version stands under the
    // X- key.
    EXPECT_TRUE(lines.contains(QStringLiteral("Version=1.0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("X-Splash-Version=1.0.0.1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=splash-update")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=splash-update")));
}

}  // namespace
}  // namespace splash::dialog::qt
