// Opening the dialog. The window toolkit lives in a library of its own that is
// loaded only here, when the dialog is about to open, so that a headless run
// maps none of it and works where the library is not installed at all.
#pragma once

#include <string>

#include "front/dialog/common/DialogEntry.h"

namespace splash::cli {

// Why the dialog cannot open here, as lines for stderr that say how to run
// headless instead; empty when it can (the build has the dialog, and there is
// a display: dialog::HasDisplay()).
std::string WhyTheDialogCannotOpen();

// Loads the dialog's library and answers what it offers. Throws
// std::runtime_error naming the library and the loader's reason when it is
// missing or is not one of this build. The library stays loaded until the
// program ends.
const dialog::DialogLibrary& LoadDialog();

// Where the dialog would have appeared, a message box with the error that
// ended the program before it: started from a menu, nobody reads stderr.
// Nothing when the dialog cannot open here at all.
void ShowStartupErrorInstead(int argc, char** argv, const std::string& reason, int exitCodeWithoutDisplay);

}  // namespace splash::cli
