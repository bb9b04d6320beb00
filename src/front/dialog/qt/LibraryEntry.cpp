// The dialog library's exported entry; the rest of the library stays hidden.
#include "front/dialog/common/DialogEntry.h"

#include "front/dialog/qt/QtDialogLibrary.h"

namespace {

int Run(const splash::dialog::DialogRequest& request) {
    return splash::dialog::qt::RunQtDialog(*request.platform, request.argc, request.argv, request.usbDiskDir,
                                       splash::dialog::ProgramCallbacks::From(request), request.exitCodeWithoutDisplay);
}

void ShowStartupError(int argc, char** argv, const char* reason, int exitCodeWithoutDisplay) {
    splash::dialog::qt::ShowStartupError(argc, argv, reason, exitCodeWithoutDisplay);
}

constexpr splash::dialog::DialogLibrary kLibrary{Run, ShowStartupError};

}  // namespace

extern "C" __attribute__((visibility("default"))) const splash::dialog::DialogLibrary* SPLASH_DIALOG_ENTRY() {
    return &kLibrary;
}

// The program finds the entry by this type.
static_assert(std::is_same_v<decltype(&SPLASH_DIALOG_ENTRY), splash::dialog::DialogEntry>);
