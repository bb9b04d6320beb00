// What splash-update answers to --help and --version, on every host; only
// where the default board lives is said in the host's own words.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace splash::cli {

// Exit codes: 0 written, 1 the update failed, 2 the platform could not start.
inline constexpr int kExitUpdateFailed = 1;
inline constexpr int kExitNoPlatform = 2;

// The directory of this computer that the board a run would use has for its
// USB disk, read from its board.json (or the default board's, made or not),
// as a host path: none when it cannot be known without more. It makes no
// board and takes no lock, so that asking for help changes nothing.
std::optional<std::string> UsbDiskOfTheBoardInUse();

// The answer to a lone "--help", "-h" or "--version" among `args` (the
// arguments after the program's name, UTF-8), or none: then they are the
// picture's path. No picture path begins with a dash (every one begins with
// "\usbdisk\"), so these words can never be mistaken for one. `defaultBoard`
// names the default board's directory as a user of the host writes it;
// `usbDisk`, asked only for the help, where the USB disk is on this computer.
std::optional<std::string> HelpOrVersion(
    const std::vector<std::string>& args, std::string_view defaultBoard,
    const std::function<std::optional<std::string>()>& usbDisk = UsbDiskOfTheBoardInUse);

// Why an empty command line gets no dialog from a build without one, as lines for stderr.
std::string NoDialogInThisBuild();

// The arguments joined by single spaces: the command line the system gets.
std::string JoinedArguments(const std::vector<std::string>& args);

}  // namespace splash::cli
