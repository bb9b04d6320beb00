#include "RawFlash.h"

#include <algorithm>
#include <array>
#include <string>

#include "board/BoardError.h"

namespace splash::tool {

namespace {

constexpr std::uint32_t kStatusReadOnly = 4;
constexpr std::uint32_t kStatusReserved = 8;

[[noreturn]] void CannotRead(const board::NandImage& image, std::uint32_t block) {
    throw board::BoardError("cannot read block " + std::to_string(block) + " of " +
                            image.path().string());
}

}  // namespace

RawFlash::RawFlash(board::NandImage image) : nand_(std::move(image), board::FaultConfig{}) {}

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
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(geometry().RawBlockBytes()));
    if (!nand_.image().ReadBlock(block, raw)) CannotRead(nand_.image(), block);
    const bool erased = std::all_of(raw.begin(), raw.end(), [](std::uint8_t b) { return b == 0xFF; });
    return erased ? BlockState::Erased : BlockState::Other;
}

BadBlockTable RawFlash::ReservedBadBlocks() const {
    BadBlockTable table(ReservedBlockCount());
    for (std::uint32_t block = 0; block < table.size(); ++block) table[block] = IsBad(block);
    return table;
}

std::vector<std::uint32_t> RawFlash::BadBlocks() const {
    std::vector<std::uint32_t> bad;
    for (std::uint32_t block = 0; block < BlockCount(); ++block) {
        if (IsBad(block)) bad.push_back(block);
    }
    return bad;
}

std::vector<std::uint8_t> RawFlash::Data(std::uint32_t block) const {
    std::optional<std::vector<std::uint8_t>> data = nand_.ReadBlockData(block);
    if (!data) CannotRead(nand_.image(), block);
    return std::move(*data);
}

SectorInfo RawFlash::Info(std::uint32_t block, std::uint32_t sector) const {
    const std::optional<SectorInfo> info = nand_.ReadSectorInfo(block, sector);
    if (!info) CannotRead(nand_.image(), block);
    return *info;
}

void RawFlash::MarkBad(std::uint32_t block) {
    std::array<std::uint8_t, board::kSpareSectorInfoBytes> mark;
    mark.fill(0xFF);
    mark[board::kSpareBadBlockOffset] = 0x00;
    const std::uint64_t firstSector = std::uint64_t{block} * geometry().sectors_per_block;
    if (!Exists(block) || !nand_.WriteSectors(static_cast<std::uint32_t>(firstSector), 1, {}, mark)) {
        throw board::BoardError("cannot mark block " + std::to_string(block) + " bad in " +
                                nand_.image().path().string());
    }
}

}  // namespace splash::tool
