// Reading a file the user named on the command line, whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace splash::tool {

// The file's bytes. Throws UsageError "cannot read PATH: REASON" when it
// cannot be opened or read, or is no regular file.
std::vector<std::uint8_t> ReadInputFile(const std::string& path);

}  // namespace splash::tool
