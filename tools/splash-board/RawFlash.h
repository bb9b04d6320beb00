// The board's flash as the boot loader and the tool see it: the bytes of
// nand.img as they stand, without the faults that the board injects into the
// programs' flash routes.
#pragma once

#include <cstdint>
#include <vector>

#include "SplashLayout.h"
#include "board/NandImage.h"
#include "board/SimulatedNand.h"
#include "flash/FlashRecords.h"

namespace splash::tool {

// What a block holds, judged by its bytes.
enum class BlockState {
    Bad,               // the first sector's BadBlock byte is not 0xFF
    ReservedReadOnly,  // the first sector's OEM_FLAG_RESERVED and OEM_FLAG_READONLY are clear
    Erased,            // every byte, data and spare, is 0xFF
    Other,             // anything else
    Missing,           // past the end of the flash
};

class RawFlash {
public:
    explicit RawFlash(board::NandImage image);

    const board::FlashGeometry& geometry() const { return nand_.geometry(); }
    const board::NandImage& image() const { return nand_.image(); }
    std::uint32_t BlockCount() const { return geometry().blocks; }
    // NbBytePerBlock: the data bytes of a block, spare left out.
    std::uint32_t BlockBytes() const { return geometry().DataBlockBytes(); }
    std::uint32_t ReservedBlockCount() const { return ReservedBlockCountFor(BlockBytes()); }
    std::uint32_t LogicalSplashStart() const { return LogicalSplashStartFor(BlockBytes()); }

    bool Exists(std::uint32_t block) const { return block < BlockCount(); }

    // The status word the board gives the block: 2 for bad, else 4 and 8 for
    // the read-only and reserved flags. Throws BoardError for a missing block
    // or a failed read.
    std::uint32_t Status(std::uint32_t block) const;
    // A block past the end of the flash counts as bad: nothing can be read or
    // written there.
    bool IsBad(std::uint32_t block) const;
    BlockState State(std::uint32_t block) const;

    // The reserved region's bad-block table.
    BadBlockTable ReservedBadBlocks() const;
    // Every bad block of the whole flash, in ascending order.
    std::vector<std::uint32_t> BadBlocks() const;

    // The block's data bytes, sectors in order. Throws BoardError when it
    // cannot be read.
    std::vector<std::uint8_t> Data(std::uint32_t block) const;
    // The SectorInfo of a sector (block-relative). Throws as Data.
    SectorInfo Info(std::uint32_t block, std::uint32_t sector) const;

    // Clears the first sector's BadBlock byte as programming would: only bits
    // are cleared, nothing else changes. Needs an image opened for writing.
    void MarkBad(std::uint32_t block);

private:
    board::SimulatedNand nand_;
};

}  // namespace splash::tool
