// Running the dialog on an open board, on every host: what the program hands
// the dialog (where Browse opens, how a chosen file is named on the device,
// the note after an update, the board held while the dialog works).
#pragma once

#include <functional>
#include <string>

#include "front/dialog/common/DialogEntry.h"

namespace splash {
class Platform;
}
namespace splash::board {
class BoardPlatform;
}

namespace splash::cli {

// Runs `dialog` until it is closed; answers the program's exit code. The
// system talks to `os`, which is `board` itself or a platform in front of it.
// The dialog holds the board only while it works (starting, updating, the
// file chooser open), so that splash-board can look at it while the dialog
// idles; a busy board is waited for in the window, and a hold refused is told
// to `notice` too. After an update the window shows what the headless run
// adds on stderr (UpdateNote). `afterUpdate` runs each time
// an update has ended and said so (a held interrupt then takes effect).
int RunDialog(const dialog::DialogLibrary& dialog, Platform& platform, board::BoardPlatform& board, int argc, char** argv,
              void (*afterUpdate)(), const std::function<void(const std::string&)>& notice);

}  // namespace splash::cli
