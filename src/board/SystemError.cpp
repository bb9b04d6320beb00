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

}  // namespace splash::board
