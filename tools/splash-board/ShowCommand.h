// splash-board show: the screen at power-on, as a PNG.
#pragma once

#include "Command.h"

namespace splash::tool {

Command AddShowCommand(CommandLine& root, const GlobalOptions& global);

}  // namespace splash::tool
