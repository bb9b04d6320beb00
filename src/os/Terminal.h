// Whether a standard stream is a terminal a person reads, for what only a
// person needs (a progress line redrawn in place): a file or a pipe gets
// nothing of it.
#pragma once

#include <cstdio>

namespace splash::os {

// Whether `stream` writes to a terminal (on Windows, a console).
bool IsTerminal(std::FILE* stream);

// Whether `a` and `b` both write to the same terminal, so that what one
// redraws in place would share its line with what the other writes.
bool SameTerminal(std::FILE* a, std::FILE* b);

}  // namespace splash::os
