// splash-board verify: whether the boot loader would read exactly a given file.
#pragma once

#include "Command.h"

namespace splash::tool {

Command AddVerifyCommand(CommandLine& root, const GlobalOptions& global);

}  // namespace splash::tool
