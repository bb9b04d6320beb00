#include "targets/board/BoardCreation.h"

#include <optional>
#include <system_error>

#include "os/HostFile.h"
#include "targets/board/AtomicFile.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/LockedImage.h"
#include "targets/board/NandImage.h"
#include "targets/board/SystemError.h"

namespace splash::board {

namespace {

// A board made anew takes the other name; boards made before the image was
// named in board.json keep kImageFileName.
constexpr const char* kOtherImageFileName = "nand-1.img";
// Where boards once built their new image before renaming it into place; a
// create cut then left it behind.
constexpr const char* kFormerTemporaryImage = "nand.img.tmp";

void Flush(const std::filesystem::path& file) {
    std::error_code error;
    os::HostFile opened = os::HostFile::Open(file, {.access = os::HostFile::Access::Write, .followLinks = false}, error);
    if (!opened.is_open() || !opened.Flush(error)) ThrowSystemError("cannot flush " + os::PathText(file), error);
}

void FlushEntries(const std::filesystem::path& dir) {
    std::error_code error;
    if (!os::FlushDirectory(dir, error)) ThrowSystemError("cannot flush the directory " + os::PathText(dir), error);
}

// The image name the board in `dir` uses now. A board.json that cannot be
// read names none that can be trusted: the image is then where it was before
// board.json named it.
std::string CurrentImageName(const std::filesystem::path& dir) {
    try {
        return LoadBoardConfig(dir / kConfigFileName).image;
    } catch (const BoardError&) {
        return kImageFileName;
    }
}

// Removes an image file of the board directory that no board.json names, once
// any program that still works on it (through another board's link) is done.
void RemoveUnusedImage(const std::filesystem::path& image, const std::filesystem::path& dir,
                       const NoticeCallback& notice) {
    const std::optional<LockedFile> locked = LockImageFile(image, dir, notice);
    RemoveName(image);
}

// The image being built, removed again unless it became the board's.
class NewImage {
public:
    explicit NewImage(std::filesystem::path file) : file_(std::move(file)) {}
    ~NewImage() {
        std::error_code ignored;
        if (!kept_) os::RemoveEntry(file_, ignored);
    }
    NewImage(const NewImage&) = delete;
    NewImage& operator=(const NewImage&) = delete;

    const std::filesystem::path& path() const { return file_; }
    void Keep() { kept_ = true; }

private:
    std::filesystem::path file_;
    bool kept_ = false;
};

}  // namespace

std::string NextImageName(const std::string& oldImage) {
    return oldImage == kImageFileName ? kOtherImageFileName : kImageFileName;
}

void CreateBoard(const std::filesystem::path& dir, const BoardConfig& config, bool force, const CreateHooks& hooks) {
    ValidateBoardConfig(config);
    const bool replacing = IsBoard(dir);
    if (replacing && !force) {
        throw BoardError(os::PathText(dir) + " already holds a board; replacing it needs --force");
    }
    MakeDirectories(dir);
    // A link standing for board.json is refused, not replaced.
    CheckOwnFiles(dir);

    // A program at work on the old image, through this board or another that
    // shares the file, finishes before anything changes; none starts on it
    // until it is gone.
    const std::optional<std::string> oldImageName =
        replacing ? std::optional<std::string>(CurrentImageName(dir)) : std::nullopt;
    const std::optional<std::filesystem::path> oldImage =
        oldImageName ? std::optional<std::filesystem::path>(dir / os::PathFromText(*oldImageName)) : std::nullopt;
    const std::optional<LockedFile> oldImageLock =
        oldImage ? LockImageFile(*oldImage, dir, hooks.notice) : std::nullopt;

    BoardConfig made = config;
    made.image = NextImageName(oldImageName.value_or(kOtherImageFileName));
    for (const char* leftover : {kImageFileName, kOtherImageFileName, kFormerTemporaryImage}) {
        if (leftover != oldImageName) RemoveUnusedImage(dir / leftover, dir, hooks.notice);
    }

    // The new board is made whole beside the old one, which stays exactly as
    // it is until then: a full disk or an impossible option leaves it as it was.
    NewImage image(BoardImageFile(dir, made));
    NandImage::Create(image.path(), made.flash);
    if (hooks.prepareImage) hooks.prepareImage(image.path());
    Flush(image.path());
    MakeDirectories(UsbDiskDirectory(dir, made));
    FileReplacement freshConfig(dir / kConfigFileName, BoardConfigToJson(made));
    // The new files' names on the disk before board.json names the image.
    FlushEntries(dir);

    if (hooks.beforeSwitch) hooks.beforeSwitch();
    freshConfig.Commit();
    image.Keep();
    FlushEntries(dir);
    if (oldImage) {
        RemoveName(*oldImage);
        FlushEntries(dir);
    }
}

}  // namespace splash::board
