// The help of splash-board and its subcommands, wrapped to a terminal's 80
// columns. The parser's formatter that uses this is CommandLine.cpp's.
#pragma once

#include <cstddef>
#include <string>

namespace splash::tool {

inline constexpr std::size_t kHelpColumns = 80;

// Breaks `text` at spaces into lines of at most `width` characters (a longer
// word keeps a line of its own); its own line breaks stay.
std::string WrapText(const std::string& text, std::size_t width);


}  // namespace splash::tool
