#include "targets/board/SystemError.h"

#include "targets/board/BoardError.h"

namespace splash::board {

std::string WithReason(const std::string& what, const std::error_code& error) {
    return what + ": " + error.message();
}

void ThrowSystemError(const std::string& what, const std::error_code& error) {
    throw BoardError(WithReason(what, error));
}

}  // namespace splash::board
