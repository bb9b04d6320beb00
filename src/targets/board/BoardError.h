// The one error the board raises: a board that cannot be used as it stands.
#pragma once

#include <stdexcept>

namespace splash::board {

// The message is meant for the user as it is: it names the file, key or
// directory at fault and what is wrong with it.
class BoardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace splash::board
