// splash-board info: what the board is and where its splash starts.
#pragma once

#include "Command.h"

namespace splash::tool {

Command AddInfoCommand(CommandLine& root, const GlobalOptions& global);

}  // namespace splash::tool
