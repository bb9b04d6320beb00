// What the dialog holds while it works: on the simulated board, the board
// itself. The dialog holds it only while an update runs or the file chooser
// is open (and while it starts), so that other programs can use the board
// while the dialog idles.
#pragma once

#include <functional>
#include <memory>

namespace splash::gui {

// Takes the hold and answers an object that keeps it for as long as it
// lives. Throws std::exception, with the reason for the user as its message,
// when it cannot be taken; the work is then not done.
using WorkHold = std::function<std::shared_ptr<void>()>;

}  // namespace splash::gui
