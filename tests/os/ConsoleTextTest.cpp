// Console text where the stream is no console (a file here, as a pipe or a
// redirection is): the bytes go out exactly as they are, on every host.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "os/ConsoleText.h"

namespace splash::os {
namespace {

TEST(ConsoleTextTest, AFileGetsTheBytesAsTheyAre) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // A character cut between two writes, a line ending of one byte, a byte
    // that is no UTF-8: each as it was given.
    const std::string first = "\\usbdisk\\\xE5\x9B";
    const std::string second = "\xBE\xE7\x89\x87.bmp\n\xFF";
    EXPECT_TRUE(WriteConsoleText(file, first));
    EXPECT_TRUE(WriteConsoleText(file, second));
    std::rewind(file);
    std::string back(64, '\0');
    back.resize(std::fread(back.data(), 1, back.size(), file));
    std::fclose(file);
    EXPECT_EQ(back, first + second);
}

}  // namespace
}  // namespace splash::os
