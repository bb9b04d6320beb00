// Qt ends the program with abort() when the window system named in the
// environment cannot be reached (a DISPLAY with no server behind it). While
// this guard lives, the program ends instead with the exit code given, after
// one line on stderr saying why.
#pragma once

#include <QtGlobal>

namespace splash::gui {

class NoDisplayExit {
public:
    explicit NoDisplayExit(int exitCode);
    ~NoDisplayExit();
    NoDisplayExit(const NoDisplayExit&) = delete;
    NoDisplayExit& operator=(const NoDisplayExit&) = delete;

private:
    QtMessageHandler previous_;
};

}  // namespace splash::gui
