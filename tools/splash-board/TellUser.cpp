#include "TellUser.h"

#include <iostream>

#include "board/EscapedInput.h"

namespace splash::tool {

void TellUser(const std::string& line) { std::cerr << "splash-board: " << board::Escaped(line) << std::endl; }

}  // namespace splash::tool
