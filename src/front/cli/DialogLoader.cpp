#include "front/cli/DialogLoader.h"

#include <filesystem>
#include <stdexcept>

#include "front/cli/ProgramHelp.h"
#include "os/DynamicLibrary.h"

namespace splash::cli {

std::string WhyTheDialogCannotOpen() {
#ifdef SPLASH_DIALOG_LIBRARY
    if (dialog::HasDisplay()) return {};
    return std::string("splash-update: the dialog needs a display (DISPLAY or WAYLAND_DISPLAY);\n") +
           "splash-update: " + dialog::RunHeadlessInstead() + "\n";
#else
    return NoDialogInThisBuild();
#endif
}

const dialog::DialogLibrary& LoadDialog() {
#ifdef SPLASH_DIALOG_LIBRARY
    // The library's place relative to the program's own directory, bin/, is
    // the same in the build tree and where it is installed; a link to the
    // program counts as the program.
    std::error_code error;
    const std::filesystem::path program = os::OwnProgramFile(error);
    if (error) throw std::runtime_error("the dialog cannot open: the program's own path is unknown: " + error.message());
    const std::string file = (program.parent_path() / SPLASH_DIALOG_LIBRARY).lexically_normal().string();
    std::string why;
    void* library = os::LoadLibraryForGood(file, why);
    if (library == nullptr) throw std::runtime_error("the dialog cannot open: " + why);
    void* entry = os::FindSymbol(library, dialog::kDialogEntryName, why);
    if (entry == nullptr) {
        throw std::runtime_error("the dialog cannot open: " + file + " is not this program's (" + why + ")");
    }
    // The library is never unloaded: the toolkit keeps state until exit.
    return *reinterpret_cast<dialog::DialogEntry>(entry)();
#else
    throw std::runtime_error("this build has no dialog");
#endif
}

void ShowStartupErrorInstead(int argc, char** argv, const std::string& reason, int exitCodeWithoutDisplay) {
    if (!WhyTheDialogCannotOpen().empty()) return;
    try {
        LoadDialog().showStartupError(argc, argv, reason.c_str(), exitCodeWithoutDisplay);
    } catch (const std::runtime_error&) {
        // Without its library the dialog has no box to show either; stderr has said it.
    }
}

}  // namespace splash::cli
