// Where the board lives, and how a board directory comes to be.
#pragma once

#include "targets/board/BoardError.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "targets/board/BoardConfig.h"
#include "targets/board/BoardCreation.h"
#include "targets/board/BoardLock.h"

namespace splash::board {

inline constexpr const char* kConfigFileName = "board.json";
inline constexpr const char* kRegistryFileName = "registry.reg";

// ${XDG_DATA_HOME:-$HOME/.local/share}/splash-update/board. An XDG_DATA_HOME
// that is not absolute is ignored. Throws BoardError when neither it nor HOME
// is usable.
std::filesystem::path DefaultBoardDirectory();

struct BoardDirectory {
    std::filesystem::path path;
    bool fromEnvironment = false;  // named by SPLASH_BOARD rather than the default
};

// SPLASH_BOARD when set and not empty, else the default directory; no check
// of what is there.
BoardDirectory ChooseBoardDirectory();

// True when `dir` holds a board.json (as anything: a link there is a board
// that CheckOwnFiles refuses, not a directory to lay a new board down in).
bool IsBoard(const std::filesystem::path& dir);

// The error for a directory that is no board: `namedBy` says who named it
// ("SPLASH_BOARD", "--board"), or is empty when nobody did.
BoardError NotABoard(const std::filesystem::path& dir, std::string_view namedBy = {});

// The command that lays a new board down in `dir`, with `options` after it
// (" --force"), for the host's shell: splash-board create DIR, the directory
// in quotes when it holds a space or anything else the shell would act on.
std::string CreateBoardCommand(const std::filesystem::path& dir, std::string_view options = {});

// Throws BoardError naming the file when board.json, registry.reg or .lock
// stands in `dir` as anything but a regular file: a symbolic link there is
// refused, so that nothing is read or written through it. (The image and the
// USB disk may be links.)
void CheckOwnFiles(const std::filesystem::path& dir);

// The board the programs work on: a SPLASH_BOARD that is not a board throws
// BoardError pointing at `splash-board create`; the default directory is
// created with the default settings on first use, with the notice
// "created the default board in DIR" told to `notice`. A SPLASH_BOARD_WAIT
// that BoardWaitFromEnvironment refuses throws first, busy board or not.
std::filesystem::path FindBoard(const NoticeCallback& notice = {});

// Makes `dir` and the directories above it. Throws BoardError when it
// cannot, or when something other than a directory stands there.
void MakeDirectories(const std::filesystem::path& dir);

// The board's flash image: the file board.json names in the board directory.
std::filesystem::path BoardImageFile(const std::filesystem::path& boardDir, const BoardConfig& config);

// The board's usbdisk directory as a host path.
std::filesystem::path UsbDiskDirectory(const std::filesystem::path& boardDir,
                                       const BoardConfig& config);

}  // namespace splash::board
