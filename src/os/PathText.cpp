// A path's name as UTF-8 text, the same on every host and for every files
// service (declared with the seam, os/HostFile.h).
#include "os/HostFile.h"

namespace splash::os {

namespace {

#ifdef _WIN32
bool SameLetters(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (c != upper[i]) return false;
    }
    return true;
}

// A Windows path in the long form (\\?\C:\dir, \\?\UNC\server\share\dir) as
// the same path in the usual one (C:\dir, \\server\share\dir). The standard
// library's paths do not take the long form apart: they read its drive as a
// folder's name, so that no path below it can be named relative to it, and
// the board's files would not be found under its directory. Other paths, and
// the long form of anything but a drive or a share, stay as they are.
std::string InTheUsualForm(std::string_view text) {
    constexpr std::string_view kLong = "\\\\?\\";
    if (!text.starts_with(kLong)) return std::string(text);
    const std::string_view rest = text.substr(kLong.size());
    const bool drive = rest.size() >= 3 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')) &&
                       rest[1] == ':' && rest[2] == '\\';
    if (drive) return std::string(rest);
    if (rest.size() > 4 && SameLetters(rest.substr(0, 4), "UNC\\")) return "\\\\" + std::string(rest.substr(4));
    return std::string(text);
}
#endif

}  // namespace

// On POSIX the UTF-8 forms of a path are its bytes as they are; on Windows
// they are converted from and to UTF-16, without the ANSI code page.
std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromText(std::string_view text) {
#ifdef _WIN32
    const std::string usual = InTheUsualForm(text);
    text = usual;
#endif
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace splash::os
