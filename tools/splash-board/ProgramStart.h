// What the tool takes from its process before it does anything.
#pragma once

#include <string>
#include <vector>

namespace splash::tool {

// The program's arguments (its name first) as UTF-8, whatever the host's code
// page: on Windows from the wide command line, since argv is in the ANSI code
// page there. The console is made to write bytes as they are given (Windows'
// text mode would turn every "\n" into "\r\n"), so that the program's output
// is the same bytes on every host. Before that, a standard stream the
// program was started without is opened on the null device, so that no file
// the program opens takes its place; throws std::runtime_error, saying why,
// when that cannot be done. The board locks the tool takes name it as their
// holder ("splash-board").
std::vector<std::string> StartProgram(int argc, char** argv);

}  // namespace splash::tool
