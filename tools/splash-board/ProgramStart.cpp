// The tool's start, through the process service of the os wing.
#include "ProgramStart.h"

#include <stdexcept>

#include "os/ProcessStart.h"
#include "targets/board/LockHolderRecord.h"

namespace splash::tool {

std::vector<std::string> StartProgram(int argc, char** argv) {
    if (const std::string why = os::OpenClosedStandardStreams(); !why.empty()) throw std::runtime_error(why);
    os::MakeConsoleBinary();
    // A program that finds a board busy while the tool holds it names the tool.
    board::NameLockHolder("splash-board");
    // The name is only ever shown as the tool's own, so the one argv has will
    // do (on Windows in the ANSI code page).
    std::vector<std::string> arguments;
    if (argc > 0) arguments.push_back(argv[0]);
    for (std::string& argument : os::ProgramArguments(argc, argv)) arguments.push_back(std::move(argument));
    return arguments;
}

}  // namespace splash::tool
