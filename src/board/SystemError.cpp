#include "board/SystemError.h"

#include <cstring>

#include "board/BoardError.h"

namespace splash::board {

std::string WithErrno(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

void ThrowSystemError(const std::string& what, int error) {
    throw BoardError(WithErrno(what, error));
}

std::string WithReason(const std::string& what, const std::error_code& error) {
    return what + ": " + error.message();
}

void ThrowSystemError(const std::string& what, const std::error_code& error) {
    throw BoardError(WithReason(what, error));
}

}  // namespace splash::board
