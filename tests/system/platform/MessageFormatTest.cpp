#include "system/platform/MessageFormat.h"

#include <array>
#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakePlatform.h"

namespace splash {
namespace {

using splash::testing::Utf8;

constexpr std::size_t kMessageUnits = 1024;

struct Formatted {
    std::u16string text;
    int result;
};

Formatted Format(const char16_t* format, const std::vector<FormatArg>& args) {
    std::array<char16_t, kMessageUnits> buffer;
    buffer.fill(u'#');
    const int result = FormatWide(buffer, format, args);
    return {std::u16string(buffer.data()), result};
}

struct Case {
    const char* name;
    const char16_t* format;
    std::vector<FormatArg> args;
    const char* expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Conversions : public ::testing::TestWithParam<Case> {};

TEST_P(Conversions, FormatAsThePlatformDoes) {
    const Case& c = GetParam();
    const Formatted out = Format(c.format, c.args);
    EXPECT_EQ(Utf8(out.text), c.expected);
    EXPECT_EQ(out.result, static_cast<int>(out.text.size()));
}

const std::uint16_t kSectorBytes = 65535;

INSTANTIATE_TEST_SUITE_P(
    WideFormat, Conversions,
    ::testing::Values(
        Case{"DecimalZero", u"%d", {0}, "0"},
        Case{"DecimalNegative", u"[%d]", {-1}, "[-1]"},
        Case{"DecimalMinimum", u"%d", {INT32_MIN}, "-2147483648"},
        Case{"DecimalMaximum", u"%d", {INT32_MAX}, "2147483647"},
        // %d reads a signed 32-bit value, whatever type the caller held it in.
        Case{"DecimalOfAllOnesWord", u"%d", {std::uint32_t{0xFFFFFFFFu}}, "-1"},
        Case{"DecimalOfWidenedSixteenBits", u"%d", {kSectorBytes}, "65535"},
        Case{"HexZero", u"0x%x", {0}, "0x0"},
        Case{"HexLowerCaseNoLeadingZeros", u"0x%x", {0x0DEADBEEu}, "0xdeadbee"},
        Case{"HexBlockSize", u"NbBytePerBlock = 0x%x\n", {0x20000u}, "NbBytePerBlock = 0x20000\n"},
        Case{"HexOfNegative", u"0x%x", {-1}, "0xffffffff"},
        Case{"String", u"device %s!", {u"DSK1:"}, "device DSK1:!"},
        Case{"EmptyString", u"<%s>", {u""}, "<>"},
        Case{"PercentSignsInAnArgumentStayAsTheyAre", u"%s", {u"\\usbdisk\\100%d%s%%.bmp"},
             "\\usbdisk\\100%d%s%%.bmp"},
        Case{"DoublePercent", u"100%%", {}, "100%"},
        Case{"DoublePercentBeforeALetter", u"%%d%%s", {}, "%d%s"},
        Case{"WideTextPassesUnchanged", u"注意：%s。\r\n", {u"宋体"}, "注意：宋体。\r\n"},
        Case{"SurrogatePairsCountAsTwoUnits", u"%s", {u"\U0001F600"}, "\U0001F600"},
        Case{"AllThreeInOrder", u"%d left in %s, but only read %d! 0x%x",
             {131072, u"\\usbdisk\\a.bmp", 5, 0x3000u},
             "131072 left in \\usbdisk\\a.bmp, but only read 5! 0x3000"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(MessageFormat, MessageOf1023UnitsIsKeptWhole) {
    const std::u16string text(1023, u'a');
    const Formatted out = Format(text.c_str(), {});
    EXPECT_EQ(out.text, text);
    EXPECT_EQ(out.result, 1023);
}

TEST(MessageFormat, LongerMessageIsCutAt1023UnitsAndAnswersMinusOne) {
    const std::u16string text(1024, u'b');
    const Formatted out = Format(text.c_str(), {});
    EXPECT_EQ(out.text, std::u16string(1023, u'b'));
    EXPECT_EQ(out.result, -1);
}

TEST(MessageFormat, ArgumentRunningPastTheBufferIsCutToo) {
    const std::u16string path = u"\\usbdisk\\" + std::u16string(1100, u'p') + u".bmp";
    const Formatted out = Format(u"open %s failed", {path.c_str()});
    EXPECT_EQ(out.text, (u"open " + path).substr(0, 1023));
    EXPECT_EQ(out.result, -1);
}

TEST(MessageFormat, CutNeverSplitsASurrogatePair) {
    // The pair would occupy units 1022 and 1023; only 1023 units fit.
    const std::u16string cut = std::u16string(1022, u'c') + u"\U0001F600";
    const Formatted split = Format(u"%s", {cut.c_str()});
    EXPECT_EQ(split.text, std::u16string(1022, u'c'));
    EXPECT_EQ(split.result, -1);

    // One unit shorter, the pair ends at unit 1022 and fits.
    const std::u16string fits = std::u16string(1021, u'c') + u"\U0001F600";
    const Formatted whole = Format(u"%s", {fits.c_str()});
    EXPECT_EQ(whole.text, fits);
    EXPECT_EQ(whole.result, 1023);
}

TEST(MessageFormat, NeverWritesPastTheBuffer) {
    std::array<char16_t, kMessageUnits + 8> storage;
    storage.fill(u'#');
    const std::u16string text(3000, u'z');
    const int result = FormatWide(std::span<char16_t>(storage.data(), kMessageUnits), u"%s%s",
                                  std::vector<FormatArg>{text.c_str(), text.c_str()});
    EXPECT_EQ(result, -1);
    EXPECT_EQ(storage[kMessageUnits - 1], u'\0');
    for (std::size_t i = kMessageUnits; i < storage.size(); ++i) EXPECT_EQ(storage[i], u'#') << i;
}

TEST(MessageFormat, BufferOfOneUnitHoldsOnlyTheTerminator) {
    std::array<char16_t, 2> storage{u'#', u'#'};
    EXPECT_EQ(FormatWide(std::span<char16_t>(storage.data(), 1), u"x", {}), -1);
    EXPECT_EQ(storage[0], u'\0');
    EXPECT_EQ(storage[1], u'#');
    EXPECT_EQ(FormatWide(std::span<char16_t>(storage.data(), 1), u"", {}), 0);
}

}  // namespace
}  // namespace splash

namespace splash {
namespace {

TEST(DecimalTextTest, WritesEveryWidthUpToSixtyFourBits) {
    EXPECT_EQ(std::u16string(DecimalText(0).data()), u"0");
    EXPECT_EQ(std::u16string(DecimalText(4294968296ull).data()), u"4294968296");
    EXPECT_EQ(std::u16string(DecimalText(UINT64_MAX).data()), u"18446744073709551615");
}

}  // namespace
}  // namespace splash
