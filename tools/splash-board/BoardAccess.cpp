#include "BoardAccess.h"

#include "os/HostFile.h"
#include "targets/board/BoardError.h"
#include "targets/board/BoardLocation.h"

namespace splash::tool {

namespace {

// The board's own files are looked at before the lock is taken, so that a
// link standing for one of them is refused before anything is opened through it.
// Only to be read, a read-only board is read under a shared lock, or none.
std::optional<board::BoardLock> CheckedAndLocked(const std::filesystem::path& dir, board::NandImage::Access access) {
    board::CheckOwnFiles(dir);
    if (access == board::NandImage::Access::ReadOnly) return board::BoardLock::ForReading(dir, TellUser);
    return board::BoardLock(dir, TellUser);
}

}  // namespace

std::filesystem::path CreationDirectory(const GlobalOptions& global, const std::string& argument) {
    if (!argument.empty()) return os::PathFromText(argument);
    if (!global.board.empty()) return os::PathFromText(global.board);
    return board::ChooseBoardDirectory().path;
}

std::filesystem::path LocateBoard(const GlobalOptions& global) {
    if (global.board.empty()) return board::FindBoard(TellUser);
    // As FindBoard does: checked on every run, not only when the board is busy.
    board::BoardWaitFromEnvironment();
    const std::filesystem::path dir = os::PathFromText(global.board);
    if (!board::IsBoard(dir)) {
        throw board::NotABoard(dir, "--board");
    }
    return dir;
}

// The board's lock, then what it guards: board.json as it stands under the
// lock, and the image it names under the image's own lock.
struct OpenBoard::Locked {
    std::optional<board::BoardLock> lock;
    board::BoardConfig config;
    board::LockedImage image;
};

OpenBoard::OpenBoard(const std::filesystem::path& dir, board::NandImage::Access access)
    : OpenBoard(dir, [&] {
          std::optional<board::BoardLock> lock = CheckedAndLocked(dir, access);
          board::BoardConfig config = board::LoadBoardConfig(dir / board::kConfigFileName);
          board::LockedImage image = board::OpenLockedImage(dir, config, access, TellUser);
          return Locked{std::move(lock), std::move(config), std::move(image)};
      }()) {}

OpenBoard::OpenBoard(const std::filesystem::path& dir, Locked locked)
    : dir_(dir),
      lock_(std::move(locked.lock)),
      config_(std::move(locked.config)),
      flash_(std::move(locked.image.image)),
      imageLock_(std::move(locked.image.lock)) {}

}  // namespace splash::tool
