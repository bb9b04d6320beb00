// A board's flash image under the image's own lock, and the check that the
// board still names the file that was locked.
#pragma once

#include <filesystem>
#include <optional>

#include "os/HostFile.h"
#include "targets/board/BoardConfig.h"
#include "targets/board/BoardLock.h"
#include "targets/board/NandImage.h"

namespace splash::board {

struct LockedImage {
    NandImage image;
    BoardLock lock;
};

// Opens the image board.json names in `dir` and takes the image's lock,
// waiting as BoardLock::OnImage does (telling `notice`). Once the lock is held,
// the name must still lead to the file that was opened: while this program
// waited, another board sharing the image may have been made anew and its
// image replaced or removed, and writing to that file would show on no board.
// Then it starts over with what the name leads to now; a name that goes on
// changing is refused with BoardError.
// `keepWaiting` is asked between the tries of a wait, as BoardLock's.
LockedImage OpenLockedImage(const std::filesystem::path& dir, const BoardConfig& config, NandImage::Access access,
                            const NoticeCallback& notice = {}, const KeepWaiting& keepWaiting = {});

// The same for a file that is only to be replaced, whatever it holds (a
// board made anew waits so for its old image): none when nothing stands at
// the name, or a link there leads nowhere.
struct LockedFile {
    os::HostFile file;
    BoardLock lock;
};
std::optional<LockedFile> LockImageFile(const std::filesystem::path& image, const std::filesystem::path& dir,
                                        const NoticeCallback& notice = {});

}  // namespace splash::board
