#include "TellUser.h"

#include <iostream>

#include "text/EscapedInput.h"

namespace splash::tool {

void TellUser(const std::string& line) { std::cerr << "splash-board: " << text::Escaped(line) << std::endl; }

}  // namespace splash::tool
