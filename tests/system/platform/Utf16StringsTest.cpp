#include "system/platform/Utf16Strings.h"

#include <string>

#include <gtest/gtest.h>

#include "FakePlatform.h"

namespace splash {
namespace {

using splash::testing::Utf8;

TEST(Utf16Strings, LengthCountsUnitsBeforeTheTerminator) {
    EXPECT_EQ(WideLength(u""), 0u);
    EXPECT_EQ(WideLength(u"\\usbdisk\\a.bmp"), 14u);
    EXPECT_EQ(WideLength(u"\U0001F600"), 2u);
}

TEST(Utf16Strings, LowerChangesOnlyTheLettersAToZInPlace) {
    std::u16string text = u"\\USBDisk\\Logo.BMP @[`{ ÄÖ 宋体 AZ";
    char16_t* result = WideLower(text.data());
    EXPECT_EQ(result, text.data());
    EXPECT_EQ(Utf8(text), "\\usbdisk\\logo.bmp @[`{ ÄÖ 宋体 az");
}

TEST(Utf16Strings, FindAnswersTheFirstOccurrence) {
    const char16_t* text = u"\\a\\usbdisk\\b\\usbdisk\\c.bmp";
    EXPECT_EQ(WideFind(text, u"\\usbdisk\\"), text + 2);
    EXPECT_EQ(WideFind(text, u"\\a\\"), text);
    EXPECT_EQ(WideFind(text, u"\\usbdiskx"), nullptr);
    EXPECT_EQ(WideFind(u"\\usbdis", u"\\usbdisk\\"), nullptr);
    EXPECT_EQ(WideFind(text, u""), text);
}

TEST(Utf16Strings, EqualComparesWholeStringsUnitForUnit) {
    EXPECT_TRUE(WideEqual(u"NANDFS", u"NANDFS"));
    EXPECT_TRUE(WideEqual(u"", u""));
    EXPECT_FALSE(WideEqual(u"NANDFS2", u"NANDFS"));
    EXPECT_FALSE(WideEqual(u"NAND", u"NANDFS"));
    EXPECT_FALSE(WideEqual(u"nandfs", u"NANDFS"));
    EXPECT_FALSE(WideEqual(u"NANDFS", u"NANDFS2"));
}

}  // namespace
}  // namespace splash
