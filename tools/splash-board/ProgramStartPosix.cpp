// On POSIX the arguments are bytes already, and the console writes them as they are.
#include "ProgramStart.h"

namespace splash::tool {

std::vector<std::string> StartProgram(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace splash::tool
