/*
 * Lays out a board in the in-memory tree, opens it through the real BoardPlatform and keeps a hold
 * on it between calls. Changing the board means letting that hold go, rewriting the files and
 * taking it again, which makes the platform read them afresh. The geometry helpers at the end
 * stand apart from any board.
 */
#include "MemoryBoard.h"

#include <stdexcept>
#include <string>

#include "os/HostFile.h"
#include "os/memory/MemoryFiles.h"
#include "targets/board/BoardLocation.h"

namespace splash::testing {

namespace {

// `error` is a reference, so it is read after the call in the first argument has filled it.
void Check(bool done, const std::string& what, const std::error_code& error) {
    if (!done) throw std::runtime_error("memory board: cannot " + what + ": " + error.message());
}

// Numbers count up through the process (/boards/1, /boards/2), so a removed board's path is not
// reused.
std::filesystem::path FreshDirectory() {
    static std::uint64_t boards = 0;
    return std::filesystem::path("/boards") / std::to_string(++boards);
}

// The image the board's config names, erased.
void MakeImage(const std::filesystem::path& dir, const board::BoardConfig& config) {
    const std::filesystem::path image = board::BoardImageFile(dir, config);
    std::error_code error;
    Check(os::RemoveEntry(image, error), "remove " + os::PathText(image), error);
    Check(os::memory::FillFile(image, config.flash.ImageBytes(), 0xFF, error), "make " + os::PathText(image), error);
}

}  // namespace

MemoryBoard::MemoryBoard(const board::BoardConfig& config) : dir_(FreshDirectory()) {
    board::MakeDirectories(board::UsbDiskDirectory(dir_, config));
    MakeImage(dir_, config);
    // board.json last: until it is there, the directory is no board.
    board::SaveBoardConfig(dir_ / board::kConfigFileName, config);
    platform_ = board::BoardPlatform::Open(dir_);
    platform_->HoldOnlyWhileWorking();
    hold_ = platform_->Hold();
}

MemoryBoard::~MemoryBoard() {
    // The hold goes before the platform that gave it, and both before the files they use.
    hold_.reset();
    platform_.reset();
    std::error_code ignored;
    os::memory::RemoveTree(dir_, ignored);
}

bool MemoryBoard::Reconfigure(const board::BoardConfig& config) {
    // Compared before anything is rewritten, while the platform still has the old config.
    const bool newFlash = config.flash != platform_->config().flash;
    hold_.reset();
    // Still held without our own hold means something is open on the board. Nothing is written
    // then, and the last comparison gives false unless `config` is what the board already has.
    if (!platform_->held()) {
        if (newFlash) MakeImage(dir_, config);
        board::SaveBoardConfig(dir_ / board::kConfigFileName, config);
    }
    hold_ = platform_->Hold();
    return platform_->config() == config;
}

std::optional<board::FlashGeometry> BoardGeometryFor(const FlashInfo& info, std::uint32_t maxBlocks) {
    // Multiplied in 64 bits: 65536 sectors of 65536 bytes would wrap to 0 in 32 and match a block
    // size of 0.
    if (std::uint64_t{info.NbSectorPerBlock} * info.NbBytePerSector != info.NbBytePerBlock) return std::nullopt;
    board::BoardConfig config;
    config.flash.flash_type = info.FlashType;
    config.flash.blocks = std::min(info.NbBlock, maxBlocks);
    config.flash.sectors_per_block = info.NbSectorPerBlock;
    config.flash.sector_bytes = info.NbBytePerSector;
    try {
        board::ValidateBoardConfig(config);
    } catch (const board::BoardError&) {
        return std::nullopt;
    }
    return config.flash;
}

board::FlashGeometry SmallestGeometry() {
    board::FlashGeometry geometry;
    geometry.blocks = 1;
    geometry.sectors_per_block = 1;
    geometry.sector_bytes = 512;
    geometry.spare_bytes = 8;
    return geometry;
}

}  // namespace splash::testing
