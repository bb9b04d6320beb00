/*
 * Builds the program's text answers as strings and leaves the printing to the caller. A lone help
 * or version word gets its text; for the help, a callback supplies the USB disk's place, by
 * default the lookup here, which turns a standard exception into an empty answer so that a damaged
 * board does not spoil the help. Joining the arguments gives the command line, whose emptiness
 * makes the callers choose the dialog over the headless run.
 */
#include "front/cli/ProgramHelp.h"

#include <exception>

#include "text/ShellQuoting.h"
#include "os/HostFile.h"
#include "system/app/Resources.h"
#include "targets/board/BoardLocation.h"
#include "text/EscapedInput.h"

namespace splash::cli {

std::optional<std::string> UsbDiskOfTheBoardInUse() {
    try {
        const board::BoardDirectory chosen = board::ChooseBoardDirectory();
        if (!board::IsBoard(chosen.path)) {
            // The default board is made on first use with the default settings;
            // a directory SPLASH_BOARD names that is no board has no disk.
            if (chosen.fromEnvironment) return std::nullopt;
            return os::PathText(board::UsbDiskDirectory(chosen.path, board::BoardConfig{}));
        }
        const board::BoardConfig config = board::LoadBoardConfig(chosen.path / board::kConfigFileName);
        return os::PathText(board::UsbDiskDirectory(chosen.path, config));
    } catch (const std::exception&) {
        // No home, a damaged board.json: the help names the disk in general.
        return std::nullopt;
    }
}

std::optional<std::string> HelpOrVersion(const std::vector<std::string>& args, std::string_view defaultBoard,
                                         const std::function<std::optional<std::string>()>& usbDisk) {
    // With two or more words nothing is answered, even if one of them is --help: all of them are
    // then joined into the picture's path.
    if (args.size() != 1) return std::nullopt;
    const std::string& word = args[0];
    if (word == "--help" || word == "-h") {
        // Asked only once the word is known to be a help word, because the default lookup reads
        // the board's settings, which --version has no use for.
        const std::optional<std::string> disk = usbDisk();
        return "usage: splash-update [PATH]\n"
               "Writes the 8-bit BMP at PATH, a path on the board's USB disk such as\n" +
               text::ShellQuoted(text::kExamplePicture) +
               ", as the boot splash picture of the board.\n"
               "Without PATH the update dialog opens (it needs a display).\n"
               "The board is the directory SPLASH_BOARD names, else\n" +
               std::string(defaultBoard) +
               ", created on first use.\n"
               "The USB disk, \\usbdisk\\ to the board, is the board's usbdisk directory (or the\n"
               "one its board.json names); " +
               (disk ? "on this computer:\n" + text::Escaped(*disk) + "\n"
                     : std::string("copy the picture there.\n")) +
               "Make the picture from a PNG, JPEG, GIF or BMP with\n"
               "splash-board picture IN OUT.bmp [--size WxH]\n"
               "(see splash-board picture --help).\n"
               "Exit status: 0 written, 1 the update failed, 2 the board or the display\n"
               "could not be used.\n";
    }
    if (word == "--version") return "splash-update " + std::string(PROGRAM_VERSION) + "\n";
    return std::nullopt;
}

std::string NoDialogInThisBuild() {
    return "splash-update: this build has no dialog, only the headless mode;\n"
           "splash-update: give the picture's path: " +
           text::UpdateCommand() + "\n";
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
