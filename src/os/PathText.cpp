// A path's name as UTF-8 text, the same on every host and for every files
// service (declared with the seam, os/HostFile.h).
#include "os/HostFile.h"

namespace splash::os {

// On POSIX the UTF-8 forms of a path are its bytes as they are; on Windows
// they are converted from and to UTF-16, without the ANSI code page.
std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromText(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace splash::os
