#include "RawFlash.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "TellUser.h"
#include "os/HostFile.h"
#include "targets/board/BoardError.h"

namespace splash::tool {

namespace {

constexpr std::uint32_t kStatusReadOnly = 4;
constexpr std::uint32_t kStatusReserved = 8;

[[noreturn]] void CannotRead(const board::NandImage& image, std::uint32_t block) {
    throw board::BoardError("cannot read block " + std::to_string(block) + " of " +
                            os::PathText(image.path()));
}

}  // namespace

namespace {

// The errors below name the block; the host's reason for a failed read or
// write goes to stderr on its own line first.
board::NandImage TellingIoErrors(board::NandImage image) {
    image.ReportIoErrorsTo(TellUser);
    return image;
}

}  // namespace

RawFlash::RawFlash(board::NandImage image) : nand_(TellingIoErrors(std::move(image)), board::FaultConfig{}) {}

std::uint32_t RawFlash::Status(std::uint32_t block) const {
    const std::optional<std::uint32_t> status = nand_.BlockStatus(block);
    if (!status) CannotRead(nand_.image(), block);
    return *status;
}

bool RawFlash::IsBad(std::uint32_t block) const {
    return !Exists(block) || Status(block) == BLOCK_STATUS_BAD;
}

BlockState RawFlash::State(std::uint32_t block) const {
    if (!Exists(block)) return BlockState::Missing;
    const std::uint32_t status = Status(block);
    if (status == BLOCK_STATUS_BAD) return BlockState::Bad;
    if ((status & (kStatusReadOnly | kStatusReserved)) == (kStatusReadOnly | kStatusReserved)) {
        return BlockState::ReservedReadOnly;
    }
    ReadRaw(block);
    const bool erased = std::all_of(raw_.begin(), raw_.end(), [](std::uint8_t b) { return b == 0xFF; });
    return erased ? BlockState::Erased : BlockState::Other;
}

const BadBlockTable& RawFlash::ReservedBadBlocks() const {
    if (!reservedBad_) {
        BadBlockTable table(ReservedBlockCount());
        for (std::uint32_t block = 0; block < table.size(); ++block) table[block] = IsBad(block);
        reservedBad_ = std::move(table);
    }
    return *reservedBad_;
}

std::vector<std::uint32_t> RawFlash::ReservedBadBlockList() const {
    const BadBlockTable& table = ReservedBadBlocks();
    std::vector<std::uint32_t> bad;
    for (std::uint32_t block = 0; block < table.size() && Exists(block); ++block) {
        if (table[block]) bad.push_back(block);
    }
    return bad;
}

void RawFlash::ReadRaw(std::uint32_t block) const {
    raw_.resize(static_cast<std::size_t>(geometry().RawBlockBytes()));
    if (!Exists(block) || !nand_.image().ReadBlock(block, raw_)) CannotRead(nand_.image(), block);
}

BlockContents RawFlash::Read(std::uint32_t block) const {
    ReadRaw(block);
    const board::FlashGeometry& g = geometry();
    BlockContents contents;
    contents.data.resize(g.DataBlockBytes());
    contents.sectorInfo.resize(g.sectors_per_block);
    for (std::uint32_t sector = 0; sector < g.sectors_per_block; ++sector) {
        const std::uint8_t* raw = raw_.data() + static_cast<std::size_t>(sector * g.RawSectorBytes());
        std::memcpy(contents.data.data() + std::size_t{sector} * g.sector_bytes, raw, g.sector_bytes);
        std::memcpy(&contents.sectorInfo[sector], raw + g.sector_bytes, sizeof(SectorInfo));
    }
    return contents;
}

void RawFlash::MarkBad(std::uint32_t block) {
    std::array<std::uint8_t, board::kSpareSectorInfoBytes> mark;
    mark.fill(0xFF);
    mark[board::kSpareBadBlockOffset] = 0x00;
    const std::uint64_t firstSector = std::uint64_t{block} * geometry().sectors_per_block;
    reservedBad_.reset();
    if (!Exists(block) || !nand_.WriteSectors(static_cast<std::uint32_t>(firstSector), 1, {}, mark)) {
        throw board::BoardError("cannot mark block " + std::to_string(block) + " bad in " +
                                os::PathText(nand_.image().path()));
    }
}

}  // namespace splash::tool
