// What the dialog holds while it works: on the simulated board, the board
// itself. The dialog holds it only while an update runs or the file chooser
// is open (and while it starts), so that other programs can use the board
// while the dialog idles.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace splash::dialog {

// How a hold waits for a board another program holds, so that the window
// can show the wait and stay alive through it.
struct WorkWait {
    // Told once as the wait begins, with the line for the user: what holds
    // the board and how long the program waits. May be empty.
    std::function<void(const std::string& notice)> busy;
    // Asked between the tries: false gives the wait up (the window was
    // closed meanwhile). The wait goes on to its end when empty.
    std::function<bool()> keepWaiting;
};

// Takes the hold and answers an object that keeps it for as long as it
// lives. Throws std::exception, with the reason for the user as its message,
// when it cannot be taken (the wait given up included); the work is then not done.
using BoardHoldTaker = std::function<std::shared_ptr<void>(const WorkWait& wait)>;

}  // namespace splash::dialog
