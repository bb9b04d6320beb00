// Console text on POSIX: a terminal takes UTF-8 as it is.
#include "os/ConsoleText.h"

namespace splash::os {

void RouteConsoleText() {}

bool WriteConsoleText(std::FILE* stream, std::string_view utf8) {
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

}  // namespace splash::os
