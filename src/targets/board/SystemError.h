// Turning a failed call to the host into a BoardError with the reason the host gives.
#pragma once

#include <string>
#include <system_error>

namespace splash::board {

// "WHAT: REASON" with the reason the host-file seam reports, for messages
// such as "cannot open /x/nand.img: Permission denied".
std::string WithReason(const std::string& what, const std::error_code& error);

// Throws BoardError(WithReason(what, error)).
[[noreturn]] void ThrowSystemError(const std::string& what, const std::error_code& error);

}  // namespace splash::board
