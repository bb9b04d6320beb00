/*
 * Settles which board directory a program works on and makes the default board on first use.
 * FindBoard drives the rest: it takes the directory from SPLASH_BOARD or the user's data
 * directory, tests it for board.json, and then returns it, refuses it or lays a board down there
 * under the board's lock. The remaining functions word the errors and turn the configured image
 * and usbdisk names into host paths.
 */
#include "targets/board/BoardLocation.h"

#include <optional>
#include <system_error>

#include "text/ShellQuoting.h"
#include "os/HostFile.h"
#include "targets/board/AtomicFile.h"

namespace splash::board {

void MakeDirectories(const std::filesystem::path& dir) {
    std::error_code error;
    // A failure that leaves `error` unset means something other than a directory stands there, so
    // there is no system reason to quote.
    if (!os::MakeDirectories(dir, error)) {
        if (error) throw BoardError("cannot create the directory " + os::PathText(dir) + ": " + error.message());
        throw BoardError(os::PathText(dir) + " is not a directory");
    }
}

std::filesystem::path DefaultBoardDirectory() {
    const std::optional<std::filesystem::path> data = os::UserDataDirectory();
    if (!data) {
        throw BoardError("cannot find the default board: " + std::string(os::UserDataDirectoryMissing()) +
                         "; set SPLASH_BOARD to a board directory");
    }
    return *data / "splash-update" / "board";
}

BoardDirectory ChooseBoardDirectory() {
    const std::optional<std::string> named = os::EnvironmentText("SPLASH_BOARD");
    // An empty SPLASH_BOARD counts as unset. The flag matters to FindBoard, which creates a
    // missing default board but never one the user named.
    if (named && !named->empty()) return {os::PathFromText(*named), true};
    return {DefaultBoardDirectory(), false};
}

BoardError NotABoard(const std::filesystem::path& dir, std::string_view namedBy) {
    const std::string what = namedBy.empty() ? os::PathText(dir) + " is not a board"
                                             : std::string(namedBy) + " names " + os::PathText(dir) +
                                                   ", which is not a board";
    return BoardError(what + " (it has no board.json); make one with `" + CreateBoardCommand(dir) + "`");
}

std::string CreateBoardCommand(const std::filesystem::path& dir, std::string_view options) {
    std::string named = os::PathText(dir);
    // A relative directory that begins with a dash would be taken for an option.
    if (named.starts_with('-')) named = "./" + named;
    // Only the directory is quoted; `options` is appended as it is, so it must bring its own
    // leading space. A directory "-x" gives `splash-board create ./-x`.
    return "splash-board create " + text::ShellQuoted(named, text::Quoting::WhereNeeded) + std::string(options);
}

bool IsBoard(const std::filesystem::path& dir) { return os::AnythingAt(dir / kConfigFileName); }

void CheckOwnFiles(const std::filesystem::path& dir) {
    for (const char* name : {kConfigFileName, kRegistryFileName, BoardLock::kLockFileName}) {
        RefuseUnlessRegular(dir / name);
    }
}

std::filesystem::path FindBoard(const NoticeCallback& notice) {
    // Checked on every run, not only when the board turns out busy.
    BoardWaitFromEnvironment();
    const BoardDirectory chosen = ChooseBoardDirectory();
    if (IsBoard(chosen.path)) return chosen.path;
    if (chosen.fromEnvironment) {
        throw NotABoard(chosen.path, "SPLASH_BOARD");
    }
    // Two programs starting at once on a fresh account must not both lay the
    // board down: the second waits and then finds it made.
    MakeDirectories(chosen.path);
    {
        // The lock file lives in the board directory, which must therefore exist by now. The block
        // ends the lock before the return: a caller's own BoardLock would otherwise wait for this
        // one, even within the same process.
        const BoardLock lock(chosen.path, notice);
        if (!IsBoard(chosen.path)) {
            CreateBoard(chosen.path, BoardConfig{}, false);
            if (notice) notice("created the default board in " + os::PathText(chosen.path));
        }
    }
    return chosen.path;
}

std::filesystem::path BoardImageFile(const std::filesystem::path& boardDir, const BoardConfig& config) {
    return boardDir / os::PathFromText(config.image);
}

std::filesystem::path UsbDiskDirectory(const std::filesystem::path& boardDir, const BoardConfig& config) {
    const std::filesystem::path usbdisk = os::PathFromText(config.usbdisk);
    return usbdisk.is_absolute() ? usbdisk : boardDir / usbdisk;
}

}  // namespace splash::board
