// The console copy passes every byte on at once and keeps them, and a console
// that cannot be written makes the copy fail too, rather than report success.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "front/cli/ConsoleCopy.h"

namespace splash::cli {
namespace {

std::string Contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(ConsoleCopyTest, PassesEachWriteOnAtOnceAndKeepsIt) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        ConsoleCopy console(out);
        ASSERT_EQ(std::fputs("update->", console.file()), 1);
        // Nothing waits in a buffer: the real console has it already.
        EXPECT_EQ(Contents(out), "update->");
        std::fwrite("#\r\n\0x", 1, 5, console.file());
        EXPECT_EQ(console.text(), std::string("update->#\r\n\0x", 13));
    }
    EXPECT_EQ(Contents(out), std::string("update->#\r\n\0x", 13));
    std::fclose(out);
}

TEST(ConsoleCopyTest, AConsoleThatFailsMakesTheWriteFail) {
    std::FILE* readOnly = std::fopen("/dev/null", "r");
    ASSERT_NE(readOnly, nullptr);
    {
        ConsoleCopy console(readOnly);
        EXPECT_EQ(std::fputs("lost", console.file()), EOF);
        EXPECT_NE(std::ferror(console.file()), 0);
    }
    std::fclose(readOnly);
}

}  // namespace
}  // namespace splash::cli
