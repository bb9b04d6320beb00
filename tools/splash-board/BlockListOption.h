// Options that take block numbers: given separately or comma-separated.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace splash::tool {

// A block list that is not one: what() says why, `option` names the option.
class BlockListError : public std::runtime_error {
public:
    BlockListError(std::string option, const std::string& why) : std::runtime_error(why), option(std::move(option)) {}
    std::string option;
};

// The block numbers in `texts` (each "7" or "1,2,3"), in order. An empty
// element ("1,,2", "3,", ",4") or anything but a decimal whole number of 32
// bits throws BlockListError naming `option`. The command line's block-list
// options (Subcommand::BlockList) read their values with this, not with the
// parser's own splitting: it drops empty elements without a word.
std::vector<std::uint32_t> ParseBlockList(const std::string& option, const std::vector<std::string>& texts);

}  // namespace splash::tool
