// Writing a file the user named on the command line.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace splash::tool {

// Creates or truncates `path`, lets `fill` write it, and closes it. Throws
// UsageError "cannot write PATH: REASON" when any step fails; a file that
// could not be written whole is removed rather than left looking complete.
void WriteOutputFile(const std::string& path, const std::function<void(std::ostream&)>& fill);

}  // namespace splash::tool
