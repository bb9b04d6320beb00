// The chooser's filter, from "|" separated pairs to the common dialog's NUL-separated list.
#include <gtest/gtest.h>

#include <string>

#include "front/dialog/windows/FileDialogFilter.h"

namespace splash::dialog::windows {
namespace {

using namespace std::string_literals;

// An empty name or pattern ends the list, and whatever follows it is dropped, as is a last name
// without a pattern. With no complete pair the result is an empty string, without the closing
// NULs.
TEST(FileDialogFilter, PairsBecomeNulSeparatedAndTheListEndsWithTwoNuls) {
    const struct {
        const char16_t* filter;
        // The expected texts need the s suffix: it keeps the literal's full length, where a plain
        // pointer would stop at the first NUL.
        std::u16string expected;
    } cases[] = {
        {u"bmp|*.bmp|", u"bmp\0*.bmp\0\0"s},
        {u"bmp|*.bmp", u"bmp\0*.bmp\0\0"s},
        {u"bmp|*.bmp||", u"bmp\0*.bmp\0\0"s},
        {u"Pictures|*.bmp;*.dib|All|*.*||", u"Pictures\0*.bmp;*.dib\0All\0*.*\0\0"s},
        {u"位图|*.bmp|", u"位图\0*.bmp\0\0"s},
        {u"bmp|*.bmp||ignored|*.x|", u"bmp\0*.bmp\0\0"s},
        {u"bmp|*.bmp|half", u"bmp\0*.bmp\0\0"s},
        {u"half", u""s},
        {u"|*.bmp|", u""s},
        {u"bmp||", u""s},
        {u"", u""s},
        {nullptr, u""s},
    };
    for (const auto& [filter, expected] : cases) {
        EXPECT_EQ(FileDialogFilter(filter), expected)
            << "filter " << (filter ? std::u16string(filter).size() : 0) << " units";
    }
}

}  // namespace
}  // namespace splash::dialog::windows
