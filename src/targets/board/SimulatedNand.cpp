#include "targets/board/SimulatedNand.h"

#include <algorithm>
#include <cstring>

#include "targets/board/FlashFaults.h"

namespace splash::board {

SimulatedNand::SimulatedNand(NandImage image, FaultConfig faults)
    : image_(std::move(image)),
      faults_(std::move(faults)),
      spare_(image_.geometry().spare_bytes) {}

bool SimulatedNand::OutOfPageOrder(std::uint32_t block, std::uint32_t sector) const {
    const auto programmed = programmedThrough_.find(block);
    return programmed != programmedThrough_.end() && sector <= programmed->second;
}

FlashInfo SimulatedNand::GetInfo() const {
    const FlashGeometry& g = geometry();
    return FlashInfo{g.flash_type, g.blocks, g.DataBlockBytes(),
                     static_cast<std::uint16_t>(g.sectors_per_block),
                     static_cast<std::uint16_t>(g.sector_bytes)};
}

std::optional<std::uint32_t> SimulatedNand::BlockStatus(std::uint32_t block) const {
    if (gone() || block >= geometry().blocks ||
        FaultRefusesBlock(faults_, geometry(), FaultedRequest::BlockStatus, block)) {
        return std::nullopt;
    }
    if (!image_.ReadSpare(block, 0, spare_)) return std::nullopt;
    if (spare_[kSpareBadBlockOffset] != 0xFF) return BLOCK_STATUS_BAD;
    const std::uint8_t flags = spare_[kSpareOemReservedOffset];
    std::uint32_t status = 0;
    if ((flags & OEM_FLAG_READONLY) == 0) status |= BLOCK_STATUS_READONLY;
    if ((flags & OEM_FLAG_RESERVED) == 0) status |= BLOCK_STATUS_RESERVED;
    return status;
}

bool SimulatedNand::EraseBlock(std::uint32_t block) {
    if (gone() || block >= geometry().blocks || FaultRefusesBlock(faults_, geometry(), FaultedRequest::Erase, block)) {
        return false;
    }
    if (erasedBlock_.empty()) erasedBlock_.assign(static_cast<std::size_t>(geometry().RawBlockBytes()), 0xFF);
    // A write that fails part-way leaves the block unknown.
    erased_.erase(block);
    if (!image_.WriteBlock(block, erasedBlock_)) return false;
    erased_[block].assign(geometry().sectors_per_block, true);
    programmedThrough_.erase(block);
    return true;
}

bool SimulatedNand::WriteSectors(std::uint32_t firstSector, std::uint32_t count,
                                 std::span<const std::uint8_t> data,
                                 std::span<const std::uint8_t> sectorInfo) {
    if (gone()) return false;
    const FlashGeometry& g = geometry();
    const std::uint64_t end = std::uint64_t{firstSector} + count;
    if (end > g.TotalSectors() || firstSector >= g.TotalSectors()) return false;
    if (!data.empty() && data.size() != std::uint64_t{count} * g.sector_bytes) return false;
    if (sectorInfo.size() != std::uint64_t{count} * kSpareSectorInfoBytes) return false;
    if (count == 0) return true;

    const auto firstBlock = static_cast<std::uint32_t>(firstSector / g.sectors_per_block);
    const auto lastBlock = static_cast<std::uint32_t>((end - 1) / g.sectors_per_block);
    // A refused block or page anywhere in the run refuses the whole write
    // before any byte changes. Past the first block, a run starts each block at sector 0.
    if (FaultRefuses(faults_, g, FaultedRequest::Write, firstSector, count)) return false;
    for (std::uint32_t block = firstBlock; block <= lastBlock; ++block) {
        const std::uint32_t from = block == firstBlock ? firstSector % g.sectors_per_block : 0;
        if (!data.empty() && OutOfPageOrder(block, from)) return false;
    }

    const std::size_t rawSectorBytes = static_cast<std::size_t>(g.RawSectorBytes());
    std::uint64_t sector = firstSector;
    for (std::uint32_t block = firstBlock; block <= lastBlock; ++block) {
        // Only the sectors programmed are read and written, as a chip programs page by page.
        const std::uint64_t blockStart = std::uint64_t{block} * g.sectors_per_block;
        const std::uint64_t blockEnd = std::min(blockStart + g.sectors_per_block, end);
        const auto from = static_cast<std::uint32_t>(sector - blockStart);
        const auto to = static_cast<std::uint32_t>(blockEnd - blockStart);
        block_.resize(std::size_t{to - from} * rawSectorBytes);
        // Programming erased flash leaves exactly the bits written (1 AND x is
        // x), so sectors erased here and not programmed since are not read back.
        const auto known = erased_.find(block);
        const bool erased = known != erased_.end() &&
                            std::all_of(known->second.begin() + from, known->second.begin() + to,
                                        [](bool stillErased) { return stillErased; });
        if (!erased && !image_.ReadSectors(block, from, block_)) return false;
        for (; sector < blockEnd; ++sector) {
            const std::uint64_t index = sector - firstSector;  // within the request
            std::uint8_t* rawSector =
                block_.data() + static_cast<std::size_t>(sector - blockStart - from) * rawSectorBytes;
            std::uint8_t* spare = rawSector + g.sector_bytes;
            const std::uint8_t* bytes =
                data.empty() ? nullptr : data.data() + static_cast<std::size_t>(index * g.sector_bytes);
            const std::uint8_t* info = sectorInfo.data() + static_cast<std::size_t>(index * kSpareSectorInfoBytes);
            if (erased) {
                if (bytes != nullptr) {
                    std::memcpy(rawSector, bytes, g.sector_bytes);
                } else {
                    std::memset(rawSector, 0xFF, g.sector_bytes);
                }
                std::memcpy(spare, info, kSpareSectorInfoBytes);
                std::memset(spare + kSpareSectorInfoBytes, 0xFF, g.spare_bytes - kSpareSectorInfoBytes);
                continue;
            }
            // Programming can only clear bits; an erase is the one way back to 1.
            if (bytes != nullptr) {
                for (std::size_t i = 0; i < g.sector_bytes; ++i) rawSector[i] &= bytes[i];
            }
            for (std::size_t i = 0; i < kSpareSectorInfoBytes; ++i) spare[i] &= info[i];
        }
        // What is programmed is no longer erased; a write that fails leaves the block unknown.
        if (known != erased_.end()) std::fill(known->second.begin() + from, known->second.begin() + to, false);
        // Even a program that fails has used its pages: they are not programmed again before an erase.
        if (!data.empty()) programmedThrough_[block] = to - 1;
        const bool written = image_.WriteSectors(block, from, block_);
        if (known != erased_.end() &&
            (!written || std::none_of(known->second.begin(), known->second.end(), [](bool left) { return left; }))) {
            erased_.erase(known);
        }
        if (!written) return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> SimulatedNand::ReadBlockData(std::uint32_t block) const {
    const FlashGeometry& g = geometry();
    readBlock_.resize(static_cast<std::size_t>(g.RawBlockBytes()));
    if (!image_.ReadBlock(block, readBlock_)) return std::nullopt;
    std::vector<std::uint8_t> data;
    data.reserve(g.DataBlockBytes());
    for (std::uint32_t sector = 0; sector < g.sectors_per_block; ++sector) {
        const auto start = readBlock_.begin() + static_cast<std::ptrdiff_t>(sector * g.RawSectorBytes());
        data.insert(data.end(), start, start + g.sector_bytes);
    }
    return data;
}

std::optional<SectorInfo> SimulatedNand::ReadSectorInfo(std::uint32_t block,
                                                        std::uint32_t sector) const {
    if (!image_.ReadSpare(block, sector, spare_)) return std::nullopt;
    SectorInfo info{};
    std::memcpy(&info, spare_.data(), sizeof info);
    return info;
}

}  // namespace splash::board
