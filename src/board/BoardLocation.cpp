#include "board/BoardLocation.h"

#include <cstdlib>
#include <system_error>

#include "board/NandImage.h"

namespace splash::board {

namespace {

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

void MakeDirectories(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) throw BoardError("cannot create the directory " + dir.string() + ": " + error.message());
    if (!std::filesystem::is_directory(dir, error)) {
        throw BoardError(dir.string() + " is not a directory");
    }
}

}  // namespace

std::filesystem::path DefaultBoardDirectory() {
    std::filesystem::path data = EnvOrEmpty("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is to be ignored, as if it were not set.
    if (data.empty() || !data.is_absolute()) {
        const std::filesystem::path home = EnvOrEmpty("HOME");
        if (home.empty()) {
            throw BoardError("cannot find the default board: neither XDG_DATA_HOME nor HOME is set; "
                             "set SPLASH_BOARD to a board directory");
        }
        data = home / ".local" / "share";
    }
    return data / "splash-update" / "board";
}

BoardDirectory ChooseBoardDirectory() {
    const std::string named = EnvOrEmpty("SPLASH_BOARD");
    if (!named.empty()) return {named, true};
    return {DefaultBoardDirectory(), false};
}

bool IsBoard(const std::filesystem::path& dir) {
    std::error_code error;
    return std::filesystem::is_regular_file(dir / kConfigFileName, error);
}

std::filesystem::path FindBoard(const NoticeCallback& notice) {
    const BoardDirectory chosen = ChooseBoardDirectory();
    if (IsBoard(chosen.path)) return chosen.path;
    if (chosen.fromEnvironment) {
        throw BoardError("SPLASH_BOARD names " + chosen.path.string() +
                         ", which is not a board (it has no board.json); make one with "
                         "`splash-board create " + chosen.path.string() + "`");
    }
    // Two programs starting at once on a fresh account must not both lay the
    // board down: the second waits and then finds it made.
    MakeDirectories(chosen.path);
    {
        const BoardLock lock(chosen.path, notice);
        if (!IsBoard(chosen.path)) {
            CreateBoard(chosen.path, BoardConfig{}, false);
            if (notice) notice("splash-update: created the default board in " + chosen.path.string());
        }
    }
    return chosen.path;
}

std::filesystem::path UsbDiskDirectory(const std::filesystem::path& boardDir, const BoardConfig& config) {
    const std::filesystem::path usbdisk = config.usbdisk;
    return usbdisk.is_absolute() ? usbdisk : boardDir / usbdisk;
}

void CreateBoard(const std::filesystem::path& dir, const BoardConfig& config, bool force) {
    ValidateBoardConfig(config);
    if (IsBoard(dir) && !force) {
        throw BoardError(dir.string() + " already holds a board; replacing it needs --force");
    }
    MakeDirectories(dir);
    MakeDirectories(UsbDiskDirectory(dir, config));
    // Until the new board.json is in place the directory is no board at all,
    // rather than an old config over a new image.
    std::error_code gone;
    std::filesystem::remove(dir / kConfigFileName, gone);
    if (gone) throw BoardError("cannot replace " + (dir / kConfigFileName).string() + ": " + gone.message());

    // The image goes in under its own name only when it is whole.
    const std::filesystem::path image = dir / kImageFileName;
    std::filesystem::path fresh = image;
    fresh += ".tmp";
    NandImage::Create(fresh, config.flash);
    std::error_code error;
    std::filesystem::rename(fresh, image, error);
    if (error) {
        const std::string reason = error.message();
        std::filesystem::remove(fresh, error);
        throw BoardError("cannot create " + image.string() + ": " + reason);
    }
    SaveBoardConfig(dir / kConfigFileName, config);
}

}  // namespace splash::board
