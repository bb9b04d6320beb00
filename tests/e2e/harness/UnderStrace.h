// Programs of this build run under strace, which watches their system calls or
// makes one of them fail.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace splash::testing {

// Why strace cannot be put in front of this build's programs here (they run
// under an emulator or a wrapper, or there is no strace), or nothing.
std::string WhyNoStrace();

// strace with `args` (its options, then the program and the program's
// arguments), the program's environment changed by `env` as RunProgram takes it.
ProgramResult RunUnderStrace(const std::vector<std::string>& args, std::map<std::string, std::string> env = {});
// RunUnderStrace with the program's stderr on a terminal (RunWithErrorsOnTerminal).
ProgramResult RunUnderStraceWithErrorsOnTerminal(const std::vector<std::string>& args,
                                                 std::map<std::string, std::string> env = {});

}  // namespace splash::testing
