// What every host's entry point answers before anything else: --help and
// --version only alone, and the command line the system gets.
#include <gtest/gtest.h>

#include "front/cli/ProgramHelp.h"

namespace splash::cli {
namespace {

TEST(ProgramHelp, AnswersOnlyALoneOption) {
    const std::string help = *HelpOrVersion({"--help"}, "WHERE");
    EXPECT_EQ(help.rfind("usage: splash-update [PATH]\n", 0), 0u);
    EXPECT_NE(help.find("\nWHERE, created on first use.\n"), std::string::npos) << help;
    EXPECT_EQ(HelpOrVersion({"-h"}, "WHERE"), help);
    EXPECT_EQ(HelpOrVersion({"--version"}, "WHERE"), "splash-update 1.0.0.1\n");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"--help", "x"}, {"x", "--version"}, {"--Help"}, {"-help"}, {"--version "}, {"\\usbdisk\\logo.bmp"}}) {
        EXPECT_FALSE(HelpOrVersion(args, "WHERE").has_value()) << testing::PrintToString(args);
    }
}

TEST(ProgramHelp, JoinsTheArgumentsBySingleSpaces) {
    EXPECT_EQ(JoinedArguments({}), "");
    EXPECT_EQ(JoinedArguments({""}), "");
    EXPECT_EQ(JoinedArguments({" "}), " ");
    EXPECT_EQ(JoinedArguments({"\\usbdisk\\a", "", "b.bmp"}), "\\usbdisk\\a  b.bmp");
    EXPECT_EQ(JoinedArguments({"\\usbdisk\\a b.bmp", "c"}), "\\usbdisk\\a b.bmp c");
}

}  // namespace
}  // namespace splash::cli
