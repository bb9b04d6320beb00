// A board in the memory host's tree (os/memory), for a test or a fuzz run
// that wants the real board without a disk: board.json, the usbdisk
// directory and an erased nand.img, as the board's contract lays them down.
// The image is made whole at once and shares its erased bytes until they
// are written, so a fresh board costs little whatever the size of its flash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "system/protocol/FlashRecords.h"
#include "targets/board/BoardConfig.h"
#include "targets/board/BoardPlatform.h"

namespace splash::testing {

class MemoryBoard {
public:
    // A fresh board of `config`, opened and held (its console stdout).
    explicit MemoryBoard(const board::BoardConfig& config);
    // The board's directory is removed with everything in it.
    ~MemoryBoard();
    MemoryBoard(const MemoryBoard&) = delete;
    MemoryBoard& operator=(const MemoryBoard&) = delete;

    const std::filesystem::path& directory() const { return dir_; }
    board::BoardPlatform& platform() { return *platform_; }
    const board::BoardPlatform& platform() const { return *platform_; }

    // The board made again as `config` says: board.json rewritten and, when
    // the geometry is another, a fresh image of it; the registry and the USB
    // disk stay. The same platform reads it afresh as it takes its hold again,
    // as a board that another program changed is read. False, with nothing
    // changed, while a handle or a key is open on the board: it is not let go then.
    bool Reconfigure(const board::BoardConfig& config);

private:
    std::filesystem::path dir_;
    std::unique_ptr<board::BoardPlatform> platform_;
    std::shared_ptr<void> hold_;
};

// The geometry of a board whose flash answers `info`, with at most
// `maxBlocks` of its blocks; none when no board could hold such a flash (no
// sectors, sectors of a size no board has, a block's size that is not its
// sectors', an image too large).
std::optional<board::FlashGeometry> BoardGeometryFor(const FlashInfo& info, std::uint32_t maxBlocks);

// A board's flash as small as one can be, for a double whose flash answers
// what no board could: it serves nothing beyond the geometry it is told of.
board::FlashGeometry SmallestGeometry();

}  // namespace splash::testing
