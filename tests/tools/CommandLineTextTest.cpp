// The pieces of splash-board's command line that are plain text: wrapping
// the help, finding the subcommand meant, naming the options of create.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CreateOptionNames.h"
#include "HelpFormatter.h"
#include "UnknownSubcommand.h"

namespace splash::tool {
namespace {

TEST(WrapTextTest, BreaksAtSpacesWithinTheWidth) {
    EXPECT_EQ(WrapText("aaa bbb ccc", 7), "aaa bbb\nccc");
    EXPECT_EQ(WrapText("aaa bbb ccc", 6), "aaa\nbbb\nccc");
    // A word longer than the width keeps a line of its own.
    EXPECT_EQ(WrapText("a abcdefghij b", 5), "a\nabcdefghij\nb");
    // Line breaks of the text stay, and so does a final one.
    EXPECT_EQ(WrapText("one two\nthree\n", 3), "one\ntwo\nthree\n");
    EXPECT_EQ(WrapText("", 10), "");
}

const std::vector<std::string> kNames = {"create", "info", "map", "extract", "verify", "bad", "sample"};

struct Nearest {
    const char* word;
    std::optional<std::string> name;
};

class NearestNameTest : public ::testing::TestWithParam<Nearest> {};

TEST_P(NearestNameTest, FindsTheNameMeant) {
    EXPECT_EQ(NearestName(GetParam().word, kNames), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Words, NearestNameTest,
    ::testing::Values(Nearest{"i", "info"}, Nearest{"ex", "extract"}, Nearest{"sampel", "sample"},
                      Nearest{"bda", "bad"}, Nearest{"verifyy", "verify"}, Nearest{"extrct", "extract"},
                      // Two letters of three changed is another word, not a slip.
                      Nearest{"cat", std::nullopt}, Nearest{"xyz", std::nullopt},
                      Nearest{"", std::nullopt}));

TEST(SubcommandWordTest, SkipsOptionsAndTheBoardsDirectory) {
    EXPECT_EQ(SubcommandWord({"--board", "info", "inf"}), "inf");
    EXPECT_EQ(SubcommandWord({"--board=/b", "-h", "x"}), "x");
    EXPECT_EQ(SubcommandWord({"--help"}), std::nullopt);
    EXPECT_EQ(UnknownSubcommandMessage({"info", "--blocks"}, kNames), std::nullopt);
}

TEST(OptionForConfigKeyTest, NamesTheOptionThatSetsTheKey) {
    EXPECT_EQ(OptionForConfigKey("flash.sectors_per_block"), "--sectors-per-block");
    EXPECT_EQ(OptionForConfigKey("faults.write_fail[12]"), "--write-fail");
    EXPECT_EQ(OptionForConfigKey("stores[0].name"), "the NAME of the 1st --store");
    EXPECT_EQ(OptionForConfigKey("stores[10].device"), "the DEVICE of the 11th --store");
    EXPECT_EQ(OptionForConfigKey("stores[21].device"), "the DEVICE of the 22nd --store");
    EXPECT_EQ(OptionForConfigKey("stores[x].device"), std::nullopt);
    EXPECT_EQ(OptionForConfigKey("format"), std::nullopt);
    EXPECT_EQ(OptionForConfigKey("flash.blocks[0]"), std::nullopt);
    // A reason about a key no option sets stays as it is.
    EXPECT_EQ(InTermsOfOptions("\"format\" must be 1, not 2"), "\"format\" must be 1, not 2");
    EXPECT_EQ(InTermsOfOptions("not valid JSON"), "not valid JSON");
}

}  // namespace
}  // namespace splash::tool
