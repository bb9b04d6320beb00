/*
 * Reads the settings on every call and derives from them how a program is started and how a host
 * path is spelled for it.
 */
#include "ProgramUnderTest.h"

#include <cstdlib>

namespace splash::testing {

namespace {

const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

bool UpdateIsWindowsProgram() { return Setting("SPLASH_TEST_WINDOWS_PROGRAM") != nullptr; }

std::vector<std::string> ProgramStart(const std::string& program) {
    // Only the path named by the setting gets the runner; any other program starts directly even
    // while it is set.
    if (const char* windows = Setting("SPLASH_TEST_WINDOWS_PROGRAM"); windows != nullptr && program == windows) {
        const char* wine = Setting("SPLASH_TEST_WINE");
        return {wine != nullptr ? wine : "wine", program};
    }
    return {program};
}

std::string ProgramPath(const std::filesystem::path& path) {
    std::string text = path.string();
    if (!UpdateIsWindowsProgram()) return text;
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    // For example, /tmp/a becomes Z:\tmp\a.
    return "Z:" + text;
}

}  // namespace splash::testing
