// splash-board picture: the picture the board wants (an 8-bit BMP with a
// palette, uncompressed, rows bottom up) made from a PNG, JPEG, GIF or BMP.
#pragma once

#include "Command.h"

namespace splash::tool {

Command AddPictureCommand(CommandLine& root, const GlobalOptions& global);

}  // namespace splash::tool
