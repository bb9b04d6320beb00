/*
 * Checks how text of unknown content is made fit to print on one line. Both functions turn control
 * characters into visible escapes and invalid bytes into U+FFFD; Abbreviated also cuts to a limit,
 * while Escaped keeps the full length. Each table pairs an input with its exact output.
 */
#include <gtest/gtest.h>

#include "text/EscapedInput.h"

namespace splash::text {
namespace {

TEST(EscapedInputTest, TextIsCutAfterFortyCharactersAndKeptOnOneLine) {
    const std::string forty(40, 'a');
    // The limit includes the dots: 41 characters become 37 and "...". In the mixed case 20 + 3 +
    // 14 makes 37, though the three middle characters take nine bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"short", "short"},
        {forty, forty},
        {forty + "b", std::string(37, 'a') + "..."},
        {std::string(100000, 'z'), std::string(37, 'z') + "..."},
        // Characters, not bytes, are counted; a character is never split.
        {std::string(20, 'a') + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + std::string(30, 'b'),
         std::string(20, 'a') + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + std::string(14, 'b') + "..."},
        {"two\nlines\tand\r\x01\x7F", "two\\nlines\\tand\\r\\x01\\x7f"},
        {"bad \xFF\xC3 bytes", "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(Abbreviated(text), shown) << text.substr(0, 60);
    EXPECT_EQ(Abbreviated("abcdefgh", 5), "ab...");
    // A limit below three leaves room for dots alone.
    EXPECT_EQ(Abbreviated("abcdefgh", 2), "..");
}

// A name from the user's disk, whole, as a line on stderr shows it.
TEST(EscapedInputTest, EscapedTextKeepsEveryCharacterButSendsNoControlCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"\\usbdisk\\logo.bmp", "\\usbdisk\\logo.bmp"},  // backslashes stay as they are
        {"lo\ngo.bmp", "lo\\ngo.bmp"},
        {"\x1b[31mred.bmp", "\\x1b[31mred.bmp"},
        {"\t\r\x01\x7F", "\\t\\r\\x01\\x7f"},
        {"C1 \xC2\x9B\xC2\x80\xC2\x9F, and NBSP \xC2\xA0 stays", "C1 \\u009b\\u0080\\u009f, and NBSP \xC2\xA0 stays"},
        {"bad \xFF\xC3 bytes", "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes"},
        {std::string(100, 'z'), std::string(100, 'z')},  // never cut
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(Escaped(text), shown) << text;
    // U+009B is one character in two bytes, escaped here too.
    EXPECT_EQ(Abbreviated("\xC2\x9B"), "\\u009b");
}

}  // namespace
}  // namespace splash::text
