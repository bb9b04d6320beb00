// Turning a failed system call into a BoardError with the reason the OS gives.
#pragma once

#include <string>

namespace splash::board {

// "WHAT: REASON" with REASON from errno (strerror), for messages such as
// "cannot open /x/nand.img: Permission denied".
std::string WithErrno(const std::string& what, int error);

// Throws BoardError(WithErrno(what, error)).
[[noreturn]] void ThrowSystemError(const std::string& what, int error);

}  // namespace splash::board
