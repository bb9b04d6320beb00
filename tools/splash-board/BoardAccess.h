// Finding and opening the board a subcommand works on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Command.h"
#include "RawFlash.h"
#include "TellUser.h"
#include "targets/board/BoardConfig.h"
#include "targets/board/BoardLock.h"
#include "targets/board/LockedImage.h"
#include "targets/board/NandImage.h"

namespace splash::tool {

// The directory `create` lays a board down in: its own argument, else
// --board, else SPLASH_BOARD, else the default directory.
std::filesystem::path CreationDirectory(const GlobalOptions& global, const std::string& argument);

// The board every other subcommand works on: --board, which must hold a
// board, else as splash-update finds it (SPLASH_BOARD, or the default board,
// made on first use). Throws BoardError when there is none.
std::filesystem::path LocateBoard(const GlobalOptions& global);

// A board held under its lock, and its image under the image's own lock, for
// as long as the object lives, so that no program writes the flash while it
// is being read or changed (through this board or another that shares the
// image). A board opened only to be read may be read-only: it is then held
// under a shared lock, or, where its lock file cannot be opened at all, none
// (BoardLock::ForReading).
class OpenBoard {
public:
    OpenBoard(const std::filesystem::path& dir, board::NandImage::Access access);

    const std::filesystem::path& dir() const { return dir_; }
    const board::BoardConfig& config() const { return config_; }
    RawFlash& flash() { return flash_; }
    const RawFlash& flash() const { return flash_; }

private:
    struct Locked;
    OpenBoard(const std::filesystem::path& dir, Locked locked);

    std::filesystem::path dir_;
    std::optional<board::BoardLock> lock_;
    board::BoardConfig config_;
    RawFlash flash_;
    board::BoardLock imageLock_;
};

}  // namespace splash::tool
