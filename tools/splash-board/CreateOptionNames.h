// board.json's keys as the create options that set them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace splash::tool {

// The option of `create` that sets a board.json key: "flash.blocks" is
// --blocks, "stores[1].name" the NAME of the 2nd --store, "faults.erase_fail[0]"
// --erase-fail. None for a key no option sets.
std::optional<std::string> OptionForConfigKey(std::string_view key);

// A refusal of the board's settings (`"flash.blocks" must be at least 1, not 0`)
// worded for the command line (`--blocks must be at least 1, not 0`). A
// reason that names no key an option sets stays as it is.
std::string InTermsOfOptions(std::string_view reason);

}  // namespace splash::tool
