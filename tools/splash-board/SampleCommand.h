// splash-board sample: a test picture as an 8-bit BMP.
#pragma once

#include "Command.h"

namespace splash::tool {

Command AddSampleCommand(CommandLine& root, const GlobalOptions& global);

}  // namespace splash::tool
