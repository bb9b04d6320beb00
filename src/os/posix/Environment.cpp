// The environment's facts the board needs, on POSIX: its variables as the
// bytes they are, the user's data directory as the XDG rules give it.
#include <cstdlib>

#include "os/HostFile.h"

namespace splash::os {

std::optional<std::string> EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::filesystem::path> UserDataDirectory() {
    const std::optional<std::string> data = EnvironmentText("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is to be ignored, as if it were not set.
    if (data && !data->empty() && PathFromText(*data).is_absolute()) return PathFromText(*data);
    const std::optional<std::string> home = EnvironmentText("HOME");
    if (!home || home->empty()) return std::nullopt;
    return PathFromText(*home) / ".local" / "share";
}

std::string_view UserDataDirectoryMissing() { return "neither XDG_DATA_HOME nor HOME is set"; }

}  // namespace splash::os
