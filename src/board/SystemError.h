// Turning a failed system call into a BoardError with the reason the OS gives.
#pragma once

#include <string>
#include <system_error>

namespace splash::board {

// "WHAT: REASON" with REASON from errno (strerror), for messages such as
// "cannot open /x/nand.img: Permission denied".
std::string WithErrno(const std::string& what, int error);

// Throws BoardError(WithErrno(what, error)).
[[noreturn]] void ThrowSystemError(const std::string& what, int error);

// "WHAT: REASON" with the reason the host-file seam reports.
std::string WithReason(const std::string& what, const std::error_code& error);
[[noreturn]] void ThrowSystemError(const std::string& what, const std::error_code& error);

}  // namespace splash::board
