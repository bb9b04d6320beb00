// Where the board lives, and how a board directory comes to be.
#pragma once

#include <filesystem>

#include "board/BoardConfig.h"
#include "board/BoardLock.h"

namespace splash::board {

inline constexpr const char* kConfigFileName = "board.json";
inline constexpr const char* kImageFileName = "nand.img";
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

// True when `dir` holds a board.json.
bool IsBoard(const std::filesystem::path& dir);

// The board the programs work on: a SPLASH_BOARD that is not a board throws
// BoardError pointing at `splash-board create`; the default directory is
// created with the default settings on first use, with the notice
// "splash-update: created the default board in DIR" told to `notice`.
std::filesystem::path FindBoard(const NoticeCallback& notice = {});

// Lays a board down in `dir` (created when missing): board.json, a fully
// erased nand.img and the usbdisk directory (left as it is when it exists).
// An existing board is refused with BoardError unless `force`, which replaces
// its board.json and nand.img (registry.reg stays). A half-made board never
// looks like a board: board.json is written last. The config is validated
// first. It takes no lock: a caller replacing a board that programs may be
// using holds a BoardLock on `dir` around the call.
void CreateBoard(const std::filesystem::path& dir, const BoardConfig& config, bool force);

// The board's usbdisk directory as a host path.
std::filesystem::path UsbDiskDirectory(const std::filesystem::path& boardDir,
                                       const BoardConfig& config);

}  // namespace splash::board
