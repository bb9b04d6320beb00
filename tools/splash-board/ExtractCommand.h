// splash-board extract: the splash as the boot loader reads it, written to a file.
#pragma once

#include "Command.h"

namespace splash::tool {

Command AddExtractCommand(CommandLine& root, const GlobalOptions& global);

}  // namespace splash::tool
