// How a suggested command's words are quoted for each shell: a table of words,
// and for a POSIX shell each quoted word given back by the shell itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "text/ShellQuoting.h"

namespace splash::text {
namespace {

struct Word {
    std::string text;
    std::string posix;        // Quoting::Always
    std::string posixBare;    // Quoting::WhereNeeded
    std::string cmd;          // Quoting::Always
    std::string cmdBare;      // Quoting::WhereNeeded
};

const Word kWords[] = {
    {"\\usbdisk\\logo.bmp", "'\\usbdisk\\logo.bmp'", "'\\usbdisk\\logo.bmp'", "\"\\usbdisk\\logo.bmp\"",
     "\\usbdisk\\logo.bmp"},
    {"it's", "'it'\\''s'", "'it'\\''s'", "\"it's\"", "\"it's\""},
    // A quote inside is \" to the program, and each quote is ^" to cmd, which
    // would otherwise take the word's end for its own.
    {"say \"hi\"", "'say \"hi\"'", "'say \"hi\"'", "^\"say \\^\"hi\\^\"^\"", "^\"say \\^\"hi\\^\"^\""},
    {"-x\" & echo", "'-x\" & echo'", "'-x\" & echo'", "^\"-x\\^\" ^& echo^\"", "^\"-x\\^\" ^& echo^\""},
    {"", "''", "''", "\"\"", "\"\""},
    {"/tmp/board-2.img", "'/tmp/board-2.img'", "/tmp/board-2.img", "\"/tmp/board-2.img\"", "/tmp/board-2.img"},
    // A board's directory: bare only when it is plain, a ~ kept from the shell.
    {"/home/u/my boards/b", "'/home/u/my boards/b'", "'/home/u/my boards/b'", "\"/home/u/my boards/b\"",
     "\"/home/u/my boards/b\""},
    {"/home/u/it's a board", "'/home/u/it'\\''s a board'", "'/home/u/it'\\''s a board'",
     "\"/home/u/it's a board\"", "\"/home/u/it's a board\""},
    {"~/b", "'~/b'", "'~/b'", "\"~/b\"", "\"~/b\""},
    {"/home/u/.local/share/splash-update/board", "'/home/u/.local/share/splash-update/board'",
     "/home/u/.local/share/splash-update/board", "\"/home/u/.local/share/splash-update/board\"",
     "/home/u/.local/share/splash-update/board"},
    {"Z:\\my board", "'Z:\\my board'", "'Z:\\my board'", "\"Z:\\my board\"", "\"Z:\\my board\""},
    // A run of backslashes before a quote halves when the program's command
    // line is split: doubled there, the closing quote's included.
    {"Z:\\boards\\", "'Z:\\boards\\'", "'Z:\\boards\\'", "\"Z:\\boards\\\\\"", "Z:\\boards\\"},
    {"a\\\"b", "'a\\\"b'", "'a\\\"b'", "^\"a\\\\\\^\"b^\"", "^\"a\\\\\\^\"b^\""},
    // What either shell would read as more than a word, or as something else.
    {"a&b", "'a&b'", "'a&b'", "\"a&b\"", "\"a&b\""},
    {"$HOME", "'$HOME'", "'$HOME'", "\"$HOME\"", "\"$HOME\""},
    {"%TEMP%", "'%TEMP%'", "%TEMP%", "\"%TEMP%\"", "\"%TEMP%\""},
    {"a;b", "'a;b'", "'a;b'", "\"a;b\"", "\"a;b\""},
    {"*.bmp", "'*.bmp'", "'*.bmp'", "\"*.bmp\"", "\"*.bmp\""},
    {"tab\there", "'tab\there'", "'tab\there'", "\"tab\there\"", "\"tab\there\""},
    // Letters of any script are letters to both.
    {"\xE5\x9B\xBE\xE7\x89\x87.bmp", "'\xE5\x9B\xBE\xE7\x89\x87.bmp'", "\xE5\x9B\xBE\xE7\x89\x87.bmp",
     "\"\xE5\x9B\xBE\xE7\x89\x87.bmp\"", "\xE5\x9B\xBE\xE7\x89\x87.bmp"},
};

class ShellQuotingTest : public ::testing::TestWithParam<Word> {};

TEST_P(ShellQuotingTest, QuotesTheWordForEachShell) {
    const Word& word = GetParam();
    EXPECT_EQ(QuotedFor(Shell::Posix, word.text), word.posix);
    EXPECT_EQ(QuotedFor(Shell::Posix, word.text, Quoting::WhereNeeded), word.posixBare);
    EXPECT_EQ(QuotedFor(Shell::Cmd, word.text), word.cmd);
    EXPECT_EQ(QuotedFor(Shell::Cmd, word.text, Quoting::WhereNeeded), word.cmdBare);
    EXPECT_EQ(ShellQuoted(word.text, Quoting::WhereNeeded),
              QuotedFor(kHostShell, word.text, Quoting::WhereNeeded));
}

// The shell itself reads each form back as the word. (A Windows build has no
// POSIX shell to ask; the end-to-end tests type the Windows program's
// suggestions into cmd.)
#ifndef _WIN32
TEST_P(ShellQuotingTest, APosixShellReadsTheWordBack) {
    for (const std::string& quoted : {GetParam().posix, GetParam().posixBare}) {
        const std::string command = "printf '%s' " + quoted;
        std::FILE* shell = ::popen(command.c_str(), "r");
        ASSERT_NE(shell, nullptr);
        std::string said;
        char buffer[256];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, shell)) > 0;) said.append(buffer, got);
        EXPECT_EQ(::pclose(shell), 0) << command;
        EXPECT_EQ(said, GetParam().text) << command;
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Words, ShellQuotingTest, ::testing::ValuesIn(kWords));

TEST(ShellQuoting, TheUpdateCommandNamesThePictureForTheHostsShell) {
    EXPECT_EQ(UpdateCommand("\\usbdisk\\a b.bmp"), "splash-update " + ShellQuoted("\\usbdisk\\a b.bmp"));
    EXPECT_EQ(UpdateCommand(), "splash-update " + ShellQuoted("\\usbdisk\\logo.bmp"));
}

}  // namespace
}  // namespace splash::text
