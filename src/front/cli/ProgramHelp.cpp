#include "front/cli/ProgramHelp.h"

#include "front/cli/ShellQuoting.h"
#include "system/app/Resources.h"

namespace splash::cli {

std::optional<std::string> HelpOrVersion(const std::vector<std::string>& args, std::string_view defaultBoard) {
    if (args.size() != 1) return std::nullopt;
    const std::string& word = args[0];
    if (word == "--help" || word == "-h") {
        return "usage: splash-update [PATH]\n"
               "Writes the 8-bit BMP at PATH, a path on the board's USB disk such as\n" +
               ShellQuoted(kExamplePicture) +
               ", as the boot splash picture of the board.\n"
               "Without PATH the update dialog opens (it needs a display).\n"
               "The board is the directory SPLASH_BOARD names, else\n" +
               std::string(defaultBoard) +
               ", created on first use.\n"
               "Exit status: 0 written, 1 the update failed, 2 the board or the display\n"
               "could not be used.\n";
    }
    if (word == "--version") return "splash-update " + std::string(PROGRAM_VERSION) + "\n";
    return std::nullopt;
}

std::string NoDialogInThisBuild() {
    return "splash-update: this build has no dialog, only the headless mode;\n"
           "splash-update: give the picture's path: " +
           UpdateCommand() + "\n";
}

std::string JoinedArguments(const std::vector<std::string>& args) {
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += args[i];
    }
    return joined;
}

}  // namespace splash::cli
