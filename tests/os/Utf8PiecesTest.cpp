// The console's UTF-8 as a stream hands it over: in pieces that end where a
// buffer is full, not where a character does. Each piece's UTF-16 goes to
// the console at once, so a character cut between two pieces must come out
// whole, once, and not as two replacement characters.
#include <gtest/gtest.h>

#include <string>

#include "os/TextEncoding.h"
#include "os/windows/Utf8Pieces.h"

namespace splash::os {
namespace {

// A name in a script of two bytes, one of three and one of four a character
// (the last a surrogate pair in UTF-16), as the messages name it.
const std::string kText =
    "Nand_UpdateSplash: Open device file \\usbdisk\\\xE5\x9B\xBE\xE7\x89\x87-Gr\xC3\xBC\xC3\x9F"
    "e-\xF0\x9F\x98\x80.bmp failed!\n";

TEST(Utf8PiecesTest, TwoPiecesCutAnywhereMakeWhatTheWholeTextMakes) {
    const std::u16string whole = Utf8ToUtf16(kText);
    ASSERT_EQ(whole.find(u'\uFFFD'), std::u16string::npos);
    for (std::size_t cut = 0; cut <= kText.size(); ++cut) {
        Utf8Pieces pieces;
        std::u16string out = pieces.Take(std::string_view(kText).substr(0, cut));
        out += pieces.Take(std::string_view(kText).substr(cut));
        EXPECT_EQ(out, whole) << "cut after byte " << cut;
        EXPECT_EQ(pieces.Rest(), u"");
    }
}

TEST(Utf8PiecesTest, OneByteAtATimeMakesWhatTheWholeTextMakes) {
    Utf8Pieces pieces;
    std::u16string out;
    for (const char byte : kText) out += pieces.Take(std::string_view(&byte, 1));
    EXPECT_EQ(out, Utf8ToUtf16(kText));
}

TEST(Utf8PiecesTest, ACutCharacterWaitsForTheRestOfItsBytes) {
    Utf8Pieces pieces;
    EXPECT_EQ(pieces.Take("a\xE5\x9B"), u"a");
    EXPECT_EQ(pieces.Take("\xBE"), u"\u56FE");
    EXPECT_EQ(pieces.Take("\xF0"), u"");
    EXPECT_EQ(pieces.Take("\x9F\x98"), u"");
    EXPECT_EQ(pieces.Take("\x80!"), u"\U0001F600!");
}

// Bytes that can begin no character, or a character whose rest never came,
// are replaced as in the whole text; nothing waits for what cannot come.
TEST(Utf8PiecesTest, InvalidBytesAreReplacedAsInTheWholeText) {
    const struct {
        const char* name;
        std::string first;
        std::string second;
    } cases[] = {
        {"a byte that begins nothing", "a\xFF", "b"},
        {"a trail byte alone", "a\x80", "b"},
        {"a lead byte followed by no trail byte", "a\xE5", "b"},
        {"a sequence cut short by another", "\xE5\x9B", "\xE7\x89\x87"},
        {"an overlong form", "\xC0", "\xAF"},
    };
    for (const auto& c : cases) {
        Utf8Pieces pieces;
        std::u16string out = pieces.Take(c.first);
        out += pieces.Take(c.second);
        out += pieces.Rest();
        EXPECT_EQ(out, Utf8ToUtf16(c.first + c.second)) << c.name;
    }
    Utf8Pieces pieces;
    EXPECT_EQ(pieces.Take("a\xFF"), u"a\uFFFD") << "waited for what cannot come";
}

TEST(Utf8PiecesTest, TextThatEndsInsideACharacterLeavesAReplacement) {
    Utf8Pieces pieces;
    EXPECT_EQ(pieces.Take("x\xF0\x9F"), u"x");
    EXPECT_EQ(pieces.Rest(), u"\uFFFD");
    EXPECT_EQ(pieces.Rest(), u"");
}

}  // namespace
}  // namespace splash::os
