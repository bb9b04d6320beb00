// Paths and the environment as UTF-8 text, on the host's own files.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "os/HostFile.h"

namespace splash::os {
namespace {

TEST(HostTextTest, PathsAndTheEnvironmentAreUtf8) {
    const std::string name = "Tafel-\xC3\x84\xCE\xA3";
    EXPECT_EQ(os::PathText(os::PathFromText(name)), name);
#ifdef _WIN32
    const std::string separator = "\\";
#else
    const std::string separator = "/";
#endif
    EXPECT_EQ(os::PathText(os::PathFromText("a") / os::PathFromText(name)), "a" + separator + name);
    const std::optional<std::string> saved = os::EnvironmentText("SPLASH_TEST_TEXT");
    splash::testing::SetEnvironment("SPLASH_TEST_TEXT", name);
    EXPECT_EQ(os::EnvironmentText("SPLASH_TEST_TEXT"), name);
    splash::testing::SetEnvironment("SPLASH_TEST_TEXT", std::nullopt);
    EXPECT_EQ(os::EnvironmentText("SPLASH_TEST_TEXT"), std::nullopt);
    splash::testing::SetEnvironment("SPLASH_TEST_TEXT", saved);
}

}  // namespace
}  // namespace splash::os
