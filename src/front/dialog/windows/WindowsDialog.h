// The update dialog on Windows: template 102 run by the Windows dialog manager.
//
// The Windows program links the dialog in and runs it through the same
// records the Linux program finds in its dialog library (front/dialog/common/DialogEntry.h):
// `run` shows the dialog on `request.os` until it is closed and answers the
// program's exit code; `showStartupError` shows an error that ended the
// program before the dialog appeared in a message box. A program that links
// this library also carries the dialog's icon, resource IDI_SPLASHUPDATE.
#pragma once

#include "front/dialog/common/DialogEntry.h"

namespace splash::dialog::windows {

const dialog::DialogLibrary& WindowsDialog();

}  // namespace splash::dialog::windows
