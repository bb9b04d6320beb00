#include "targets/board/LockedImage.h"

#include "targets/board/BoardLocation.h"
#include "targets/board/SystemError.h"

namespace splash::board {

namespace {

// Three replacements while one program waits are no race any more but a
// board that another program keeps making anew.
constexpr int kAttempts = 3;

// Whether `image` still leads to the open file `file`. Nothing there, or a
// link that leads nowhere, is another file as well.
bool StillNamed(const os::HostFile& file, const std::filesystem::path& image) {
    std::error_code error;
    const std::optional<os::FileIdentity> locked = file.Identity(error);
    if (!locked) ThrowSystemError("cannot look at " + os::PathText(image), error);
    return os::IdentityAt(image, error) == locked;
}

// `open()` gives an object whose file is `fileOf(object)`; it is opened and
// locked again until the name, under the lock, still leads to it.
template <class Open, class FileOf>
auto LockedWhileStillNamed(const std::filesystem::path& image, const std::filesystem::path& dir,
                           const NoticeCallback& notice, const KeepWaiting& keepWaiting, Open open,
                           FileOf fileOf) {
    for (int attempt = 1;; ++attempt) {
        auto opened = open();
        BoardLock lock = BoardLock::OnImage(fileOf(opened), image, dir, notice, std::nullopt, keepWaiting);
        if (StillNamed(fileOf(opened), image)) return std::pair{std::move(opened), std::move(lock)};
        if (attempt == kAttempts) {
            throw BoardError("board " + os::PathText(dir) + ": its flash image " + os::PathText(image) +
                             " was replaced again and again while this program waited for it");
        }
    }
}

}  // namespace

LockedImage OpenLockedImage(const std::filesystem::path& dir, const BoardConfig& config, NandImage::Access access,
                            const NoticeCallback& notice, const KeepWaiting& keepWaiting) {
    const std::filesystem::path image = BoardImageFile(dir, config);
    auto [opened, lock] = LockedWhileStillNamed(
        image, dir, notice, keepWaiting, [&] { return NandImage::Open(image, config.flash, access); },
        [](const NandImage& nand) -> const os::HostFile& { return nand.file(); });
    return LockedImage{std::move(opened), std::move(lock)};
}

std::optional<LockedFile> LockImageFile(const std::filesystem::path& image, const std::filesystem::path& dir,
                                        const NoticeCallback& notice) {
    std::error_code error;
    if (!os::IdentityAt(image, error)) {
        const std::optional<os::EntryStatus> there = os::LookAt(image, error);
        if (there && (there->kind == os::EntryKind::Missing || there->kind == os::EntryKind::Link)) return std::nullopt;
        ThrowSystemError("cannot look at " + os::PathText(image), error);
    }
    auto [opened, lock] = LockedWhileStillNamed(
        image, dir, notice, {},
        [&] {
            // Without waiting, should a FIFO stand there.
            os::HostFile file = os::HostFile::Open(image, {.openWithoutWaiting = true}, error);
            if (!file.is_open()) ThrowSystemError("cannot open " + os::PathText(image), error);
            return file;
        },
        [](const os::HostFile& file) -> const os::HostFile& { return file; });
    return LockedFile{std::move(opened), std::move(lock)};
}

}  // namespace splash::board
