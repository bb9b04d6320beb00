// Options that take block numbers: given separately or comma-separated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace splash::tool {

// The block numbers in `texts` (each "7" or "1,2,3"), in order. An empty
// element ("1,,2", "3,", ",4") or anything but a decimal whole number of 32
// bits throws CLI::ValidationError naming `option`.
std::vector<std::uint32_t> ParseBlockList(const std::string& option, const std::vector<std::string>& texts);

// Adds the option (or positional argument) `name` to `app`, its numbers
// going into `blocks` by ParseBlockList. The CLI parser's own splitting is not
// used: it drops empty elements without a word.
CLI::Option* AddBlockListOption(CLI::App& app, const std::string& name, std::vector<std::uint32_t>& blocks,
                                const std::string& description);

}  // namespace splash::tool
