// The flash's behaviour, by block: geometry, status, erase and programming,
// with the board's fault lists (applied by FlashFaults). Both flash routes are served from this.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "system/protocol/FlashRecords.h"
#include "targets/FlashBackEnd.h"
#include "targets/board/BoardConfig.h"
#include "targets/board/NandImage.h"

namespace splash::board {

// Byte offsets within a sector's spare area: its SectorInfo comes first.
inline constexpr std::size_t kSpareSectorInfoBytes = 8;
inline constexpr std::size_t kSpareOemReservedOffset = 4;
inline constexpr std::size_t kSpareBadBlockOffset = 5;

class SimulatedNand final : public targets::FlashBackEnd {
public:
    SimulatedNand(NandImage image, FaultConfig faults);

    const FlashGeometry& geometry() const { return image_.geometry(); }
    // Read-only: every change to the flash goes through this class, which
    // knows the blocks it has erased.
    const NandImage& image() const { return image_; }
    // Lets go of the image file: nothing is served from it any more.
    void CloseImage() { image_.Close(); }
    // Whether the host has failed a read or write of the image. The chip is
    // then gone: it serves no request any more, and no failure the system
    // sees from then on is the chip's, so nothing it does about one (a bad
    // mark, a move to the next block) reaches the flash.
    bool gone() const { return image_.HostFailed(); }
    // Whether the image is still the board's (NandImage::StillTheBoards),
    // asked before every request; when it is not, the chip is gone.
    bool ImageStillTheBoards() { return image_.StillTheBoards(); }

    // {flash_type, blocks, sector_bytes * sectors_per_block, sectors_per_block, sector_bytes}.
    FlashInfo GetInfo() const override;

    // None when the request is not served: a block out of range, one in
    // status_fail, or an unreadable image. Otherwise 2 when the first sector's
    // BadBlock byte is not 0xFF, else 4 for a clear OEM_FLAG_READONLY plus 8
    // for a clear OEM_FLAG_RESERVED.
    std::optional<std::uint32_t> BlockStatus(std::uint32_t block) const override;

    // Data and spare of the whole block become 0xFF. False, with nothing
    // changed, for a block out of range or in erase_fail.
    bool EraseBlock(std::uint32_t block) override;

    // Programs `count` sectors from `firstSector` on, which may run across
    // blocks. Bits are only ever cleared: new = old AND written, for the data
    // (count * sector_bytes bytes, or none when `data` is empty) and for the
    // first 8 spare bytes of each sector (count * 8 bytes of SectorInfo).
    // Pages go in ascending order, as large-page NAND requires: a request with
    // data whose first sector in a block is at or below a sector of that block
    // programmed since its erase is refused. A request without data (the spare
    // bytes alone, as the bad mark goes) is served on any block.
    // False, with nothing changed, when a sector is out of range, a touched
    // block is in write_fail or a touched page in program_fail, a touched
    // block is out of page order, a buffer has the wrong size or the image fails.
    bool WriteSectors(std::uint32_t firstSector, std::uint32_t count,
                      std::span<const std::uint8_t> data, std::span<const std::uint8_t> sectorInfo) override;

    // Read-backs for the host tool and tests. None for a block out of range
    // or an unreadable image.
    // The data bytes of a block, sectors in order, spare left out.
    std::optional<std::vector<std::uint8_t>> ReadBlockData(std::uint32_t block) const;
    // The first 8 spare bytes of a sector (block-relative sector number).
    std::optional<SectorInfo> ReadSectorInfo(std::uint32_t block, std::uint32_t sector) const;

private:
    // Whether a program with data from `sector` (block-relative) on would go
    // back to or below a page of `block` programmed since its erase.
    bool OutOfPageOrder(std::uint32_t block, std::uint32_t sector) const;

    NandImage image_;
    FaultConfig faults_;
    // Blocks this object erased, each with the sectors that nothing has
    // programmed since (true: every byte still 0xFF). The board's lock keeps
    // every other writer away from the image while it is open.
    std::map<std::uint32_t, std::vector<bool>> erased_;
    // Blocks programmed with data since their last erase, each with the
    // highest sector (block-relative) programmed. Only programs made through
    // this object are known; every update erases a block before it writes it.
    std::map<std::uint32_t, std::uint32_t> programmedThrough_;
    // Raw blocks kept for the next request: an update moves a whole block per
    // erase and per write, and a fresh buffer of that size (mapped and unmapped
    // by the allocator each time) costs more than the copying itself.
    std::vector<std::uint8_t> erasedBlock_;  // all 0xFF, what an erase writes
    std::vector<std::uint8_t> block_;        // the sectors being programmed
    mutable std::vector<std::uint8_t> readBlock_;
    mutable std::vector<std::uint8_t> spare_;
};

}  // namespace splash::board
