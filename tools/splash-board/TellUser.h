// How the tool tells the user a notice from the board (waiting for a busy
// board, making the default board, the host's reason for a failed read).
#pragma once

#include <string>

namespace splash::tool {

// Writes the line to stderr after the tool's name, its control characters escaped.
void TellUser(const std::string& line);

}  // namespace splash::tool
