// Terminals on Windows: a console answers GetConsoleMode.
#include <windows.h>

#include <io.h>

#include <cstdint>

#include "os/Terminal.h"

namespace splash::os {

bool IsTerminal(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return false;
    const std::intptr_t native = _get_osfhandle(fd);
    if (native == -1 || native == -2) return false;
    DWORD mode = 0;
    return ::GetConsoleMode(reinterpret_cast<HANDLE>(native), &mode) != 0;
}

// A process has one console at most: two streams on consoles are on the same.
bool SameTerminal(std::FILE* a, std::FILE* b) { return IsTerminal(a) && IsTerminal(b); }

}  // namespace splash::os
