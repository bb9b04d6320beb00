// splash-board extract: the splash as the boot loader reads it, written to a file.
#pragma once

#include "Command.h"

namespace splash::tool {

Command AddExtractCommand(CLI::App& root, const GlobalOptions& global);

}  // namespace splash::tool
