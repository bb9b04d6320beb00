// What the boot loader would show after an update was cut short: the old
// picture, none at all, the new one, or the new one with its first block cut
// short (the cut fell while that block, written last, was being programmed:
// a prefix of it new, the rest still erased). Anything else is a torn picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TestBoard.h"

namespace splash::testing {

enum class Shown { Old, None, New, NewCutShort, Torn };

std::string ShownName(Shown shown);

// Reads the splash as the boot loader does: no picture when the start block
// does not begin with "BM"; otherwise the bytes it reads, held against the
// two pictures (of equal size).
Shown SplashShown(const TestBoard& board, const std::vector<std::uint8_t>& oldPicture,
                  const std::vector<std::uint8_t>& newPicture);

}  // namespace splash::testing
