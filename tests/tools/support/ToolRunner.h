// Runs build/bin/splash-board as its own process, away from any real board.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace splash::tool::testing {

struct ToolResult {
    int exitCode = -1;  // -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// SPLASH_BOARD and XDG_DATA_HOME are removed and HOME (and on Windows
// LOCALAPPDATA) is `home`, so that a test never finds or makes the user's
// default board.
ToolResult RunTool(const std::vector<std::string>& args, const std::filesystem::path& home);

#ifndef _WIN32
// The same, started by `before`: a program (its full path) and its arguments,
// which runs the tool as the rest of its command line.
ToolResult RunToolUnder(const std::vector<std::string>& before, const std::vector<std::string>& args,
                        const std::filesystem::path& home);
#endif

}  // namespace splash::tool::testing
