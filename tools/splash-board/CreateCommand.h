// splash-board create: lays a new board down from the options.
#pragma once

#include "Command.h"

namespace splash::tool {

Command AddCreateCommand(CommandLine& root, const GlobalOptions& global);

}  // namespace splash::tool
