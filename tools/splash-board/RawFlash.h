// The board's flash as the boot loader and the tool see it: the bytes of
// nand.img as they stand, without the faults that the board injects into the
// programs' flash routes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "SplashLayout.h"
#include "system/protocol/FlashRecords.h"
#include "targets/board/NandImage.h"
#include "targets/board/SimulatedNand.h"

namespace splash::tool {

// What a block holds, judged by its bytes.
enum class BlockState {
    Bad,               // the first sector's BadBlock byte is not 0xFF
    ReservedReadOnly,  // the first sector's OEM_FLAG_RESERVED and OEM_FLAG_READONLY are clear
    Erased,            // every byte, data and spare, is 0xFF
    Other,             // anything else
    Missing,           // past the end of the flash
};

// One block as a single read of it gives it: the data bytes, sectors in
// order, and each sector's information.
struct BlockContents {
    std::vector<std::uint8_t> data;
    std::vector<SectorInfo> sectorInfo;
};

class RawFlash {
public:
    explicit RawFlash(board::NandImage image);

    const board::FlashGeometry& geometry() const { return nand_.geometry(); }
    const board::NandImage& image() const { return nand_.image(); }
    std::uint32_t BlockCount() const { return geometry().blocks; }
    // NbBytePerBlock: the data bytes of a block, spare left out.
    std::uint32_t DataBlockBytes() const { return geometry().DataBlockBytes(); }
    std::uint32_t ReservedBlockCount() const { return ReservedBlockCountFor(DataBlockBytes()); }
    std::uint32_t LogicalSplashStart() const { return LogicalSplashStartFor(DataBlockBytes()); }

    bool Exists(std::uint32_t block) const { return block < BlockCount(); }

    // The status word the board gives the block: 2 for bad, else 4 and 8 for
    // the read-only and reserved flags. Throws BoardError for a missing block
    // or a failed read.
    std::uint32_t Status(std::uint32_t block) const;
    // A block past the end of the flash counts as bad: nothing can be read or
    // written there.
    bool IsBad(std::uint32_t block) const;
    BlockState State(std::uint32_t block) const;

    // The reserved region's bad-block table: one status read per block of
    // the region, the first time it is asked for, whatever the flash's size.
    const BadBlockTable& ReservedBadBlocks() const;
    // The blocks of the flash within the reserved region that are bad, in
    // ascending order (a smaller flash's missing blocks are not among them).
    std::vector<std::uint32_t> ReservedBadBlockList() const;

    // The whole block, read once. Throws BoardError when it cannot be read.
    BlockContents Read(std::uint32_t block) const;

    // Clears the first sector's BadBlock byte as programming would: only bits
    // are cleared, nothing else changes. Needs an image opened for writing.
    void MarkBad(std::uint32_t block);

private:
    // The raw bytes of one block, into raw_. Throws as Read.
    void ReadRaw(std::uint32_t block) const;

    board::SimulatedNand nand_;
    mutable std::optional<BadBlockTable> reservedBad_;  // until a block is marked bad
    mutable std::vector<std::uint8_t> raw_;             // one raw block, reused
};

}  // namespace splash::tool
