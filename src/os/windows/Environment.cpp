// The environment's facts the board needs, on Windows: its variables read
// as UTF-16 and given as UTF-8, the user's data directory %LOCALAPPDATA%.
#include <windows.h>

#include <algorithm>

#include "os/HostFile.h"
#include "os/windows/WindowsText.h"

namespace splash::os {

std::optional<std::string> EnvironmentText(const char* name) {
    const std::wstring wideName = Wide(name);
    const DWORD units = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (units == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(units, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), units);
    value.resize(std::min<DWORD>(got, units));
    return Utf8(value);
}

std::optional<std::filesystem::path> UserDataDirectory() {
    const std::optional<std::string> local = EnvironmentText("LOCALAPPDATA");
    if (!local || local->empty() || !PathFromText(*local).is_absolute()) return std::nullopt;
    return PathFromText(*local);
}

std::string_view UserDataDirectoryMissing() { return "LOCALAPPDATA is not set"; }

}  // namespace splash::os
