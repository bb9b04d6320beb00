// The dialog library's exported entry; the rest of the library stays hidden.
#include "dialog/common/DialogEntry.h"

#include "dialog/qt/QtDialogLibrary.h"

namespace {

int Run(const splash::gui::DialogRequest& request) {
    return splash::gui::RunQtDialog(*request.os, request.argc, request.argv, request.usbDiskDir,
                                       splash::gui::ProgramCallbacks::From(request), request.exitCodeWithoutDisplay);
}

void ShowStartupError(int argc, char** argv, const char* reason, int exitCodeWithoutDisplay) {
    splash::gui::ShowStartupError(argc, argv, reason, exitCodeWithoutDisplay);
}

constexpr splash::gui::DialogLibrary kLibrary{Run, ShowStartupError};

}  // namespace

extern "C" __attribute__((visibility("default"))) const splash::gui::DialogLibrary* SPLASH_DIALOG_ENTRY() {
    return &kLibrary;
}

// The program finds the entry by this type.
static_assert(std::is_same_v<decltype(&SPLASH_DIALOG_ENTRY), splash::gui::DialogEntry>);
