/*
 * Pins how the log's text is converted between the platform's line breaks and Qt's one-unit
 * separators. The display form is checked first, then positions in both directions, and last the
 * way back for typed text. The two forms differ in length by one unit for each "\r\n".
 */
#include <gtest/gtest.h>

#include "front/dialog/qt/LogLineBreaks.h"

namespace splash::dialog::qt {
namespace {

constexpr char16_t P = kParagraphSeparator;

struct FormCase {
    std::u16string platform;
    std::u16string display;
};

class DisplayFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(DisplayFormTest, EveryLineBreakIsOneParagraph) {
    EXPECT_EQ(DisplayForm(GetParam().platform), GetParam().display);
}

// A pair is taken before lone units: "\r\r\n" is a lone return and then a pair, so two separators
// and not three.
INSTANTIATE_TEST_SUITE_P(
    LineBreaks, DisplayFormTest,
    ::testing::Values(FormCase{u"", u""}, FormCase{u"abc", u"abc"},
                      FormCase{u"a\r\nb", std::u16string{u'a', P, u'b'}},
                      FormCase{u"a\nb\rc", std::u16string{u'a', P, u'b', P, u'c'}},
                      FormCase{u"\n\r", std::u16string{P, P}},  // "\n\r" is not a pair
                      FormCase{u"\r\r\n", std::u16string{P, P}},
                      FormCase{u"x\r\n\r\n", std::u16string{u'x', P, P}},
                      FormCase{u"行\r\n", std::u16string{u'行', P}}));

TEST(PlatformPositionTest, MapsEachPositionBothWays) {
    // Nine platform units become eight on display, since only the "\r\n" shrinks. Positions past
    // the end are held at the end: platform 10 gives 8.
    const std::u16string platform = u"ab\r\ncd\ne\r";
    // platform position -> display position; 3 lies inside the "\r\n".
    const std::size_t display[] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 8, 8};
    for (std::size_t at = 0; at < std::size(display); ++at) {
        EXPECT_EQ(DisplayPosition(platform, at), display[at]) << "platform position " << at;
    }
    // Display position 3, the "c", goes to 4, so the way back never lands inside the pair.
    const std::size_t back[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 9};
    for (std::size_t at = 0; at < std::size(back); ++at) {
        EXPECT_EQ(PlatformPosition(platform, at), back[at]) << "display position " << at;
    }
}

TEST(PlatformFormOfTypedTest, TypedLineBreaksAreCarriageReturnLineFeed) {
    const std::u16string typed{u'a', P, u'b', kLineSeparator, u'c'};
    EXPECT_EQ(PlatformFormOfTyped(typed), u"a\r\nb\r\nc");
    EXPECT_EQ(PlatformFormOfTyped(u"plain"), u"plain");
}

}  // namespace
}  // namespace splash::dialog::qt
