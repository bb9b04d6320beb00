// Laying a board down, and making one anew in the place of another.
#pragma once

#include <filesystem>
#include <functional>

#include "targets/board/BoardConfig.h"
#include "targets/board/BoardLock.h"

namespace splash::board {

// Runs on a new board's image, whole and erased, before it becomes the
// board's: e.g. to give it factory bad blocks.
using ImagePreparer = std::function<void(const std::filesystem::path& image)>;

// What a caller adds to a create.
struct CreateHooks {
    ImagePreparer prepareImage = {};
    // Just before the step that puts the new board in the old one's place; the
    // rest of the create follows at once. A program holds its signals here,
    // so that an interrupt lands after the swap, not in it.
    std::function<void()> beforeSwitch = {};
    // Told when the old board's image is in use and the create waits for it.
    NoticeCallback notice = {};
};

// The image's name on a board made in the place of one whose image is
// `oldImage`: the other of two names, so that the old image stays whole
// until the new board.json names the new one.
std::string NextImageName(const std::string& oldImage);

// Lays a board down in `dir` (created when missing): board.json, a fully
// erased image and the usbdisk directory (left as it is when it exists). The
// image is nand.img; config.image is not used. An existing board is refused
// with BoardError unless `force`, which makes the board anew: its
// registry.reg stays, its image is replaced by a file of the board
// directory of the other name (NextImageName).
//
// Replacing a board waits for every program at work on its image (the
// image's lock, through this board or another that shares the image file)
// and holds that lock until the old image is gone. The new board is built
// beside the old one, every file of it on the disk before it is put in
// place, and the new board.json, renamed over the old one, is the one step
// that switches boards: a create cut at any moment leaves the old board or
// the new one, and one that fails leaves the old board exactly as it was. The
// leftovers of a create cut earlier (an image the board does not name, the
// temporaries) are removed first. A half-made new board never looks like a
// board: board.json goes in last.
//
// It takes no lock on the board directory: a caller replacing a board that
// programs may be using holds a BoardLock on `dir` around the call.
void CreateBoard(const std::filesystem::path& dir, const BoardConfig& config, bool force,
                 const CreateHooks& hooks = {});

}  // namespace splash::board
