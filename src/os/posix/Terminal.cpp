// Terminals on POSIX: the descriptor's device.
#include "os/Terminal.h"

#include <sys/stat.h>
#include <unistd.h>

namespace splash::os {

bool IsTerminal(std::FILE* stream) {
    const int fd = ::fileno(stream);
    return fd >= 0 && ::isatty(fd) == 1;
}

bool SameTerminal(std::FILE* a, std::FILE* b) {
    if (!IsTerminal(a) || !IsTerminal(b)) return false;
    struct stat first {};
    struct stat second {};
    if (::fstat(::fileno(a), &first) != 0 || ::fstat(::fileno(b), &second) != 0) return false;
    return first.st_rdev == second.st_rdev;
}

}  // namespace splash::os
