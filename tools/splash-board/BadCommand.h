// splash-board bad: factory bad-block marks.
#pragma once

#include "Command.h"

namespace splash::tool {

Command AddBadCommand(CommandLine& root, const GlobalOptions& global);

}  // namespace splash::tool
