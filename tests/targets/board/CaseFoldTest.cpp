#include <gtest/gtest.h>

#include "targets/board/CaseFold.h"

namespace splash::board {
namespace {

TEST(CaseFoldTest, EveryLetterMeetsItsOtherCase) {
    const std::pair<const char*, const char*> same[] = {
        {"ABC", "abc"},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},           // ÉTÉ, été
        {"\xC5\xBF", "S"},                                     // long s, S
        {"\xE2\x84\xAA", "k"},                                 // Kelvin sign, k (three bytes, one)
        {"\xCE\xA3", "\xCF\x82"},                              // Σ, final ς
        {"\xCF\x83", "\xCF\x82"},                              // σ, ς
        {"\xE1\xBA\x9E", "\xC3\x9F"},                          // capital sharp s, ß
        {"\xC7\x84", "\xC7\x85"},                              // DŽ, Dž (title case)
        {"\xD0\x96", "\xD0\xB6"},                              // Cyrillic Ж, ж
        {"\xE1\x8E\xA0", "\xEA\xAD\xB0"},                      // Cherokee Ꭰ, ꭰ
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},              // Deseret, outside the basic plane
        {"\xEF\xBC\xA1", "\xEF\xBD\x81"},                      // fullwidth Ａ, ａ
        {"bad\xFF", "BAD\xFF"},                                // a stray byte matches itself
    };
    for (const auto& [a, b] : same) EXPECT_TRUE(SameIgnoringCase(a, b)) << a << " " << b;

    const std::pair<const char*, const char*> different[] = {
        {"\xC3\x9F", "ss"},              // simple folding: ß stays one letter
        {"\xC4\xB0", "i"},               // İ folds only in Turkish
        {"\xC4\xB1", "I"},               // ı likewise
        {"\xC4\xB0", "\xC4\xB1"},
        {"a", "\xC3\xA0"},               // no accent is dropped
        {"abc", "abcd"},
        {"bad\xFF", "bad\xFE"},
        {"\xFF", "\xC3\xBF"},            // a stray byte is no character (ÿ)
        {"e\xCC\x81", "\xC3\xA9"},       // nor are two forms of é made one
    };
    for (const auto& [a, b] : different) EXPECT_FALSE(SameIgnoringCase(a, b)) << a << " " << b;
}

TEST(CaseFoldTest, APrefixCountsTheBytesOfTheTextItMatched) {
    EXPECT_EQ(PrefixIgnoringCase("HKEY_CURRENT_USER\\x", "hkey_current_user"), 17u);
    EXPECT_EQ(PrefixIgnoringCase("H\xE2\x84\xAA" "EY\\x", "hkey"), 6u);  // the Kelvin sign is three bytes
    EXPECT_EQ(PrefixIgnoringCase("abc", ""), 0u);
    EXPECT_EQ(PrefixIgnoringCase("ab", "abc"), std::nullopt);
    EXPECT_EQ(PrefixIgnoringCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T"), 3u);
    EXPECT_EQ(PrefixIgnoringCase("x\xFFyz", "X\xFFY"), 3u);
    EXPECT_EQ(PrefixIgnoringCase("xyz", "X\xFF"), std::nullopt);
}

}  // namespace
}  // namespace splash::board
