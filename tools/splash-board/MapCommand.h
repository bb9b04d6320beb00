// splash-board map: the reserved region as a grid of blocks.
#pragma once

#include "Command.h"

namespace splash::tool {

Command AddMapCommand(CommandLine& root, const GlobalOptions& global);

}  // namespace splash::tool
