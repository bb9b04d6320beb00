// nand.img opened by the test itself, a raw block (data and spare
// interleaved) at a time, to lay faults and old contents down before an
// update and to judge every byte after it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "TestBoard.h"

namespace splash::reliability {

class RawImageFile {
public:
    RawImageFile(const std::filesystem::path& path, const testing::TestGeometry& geometry,
                 bool writable);
    ~RawImageFile();
    RawImageFile(const RawImageFile&) = delete;
    RawImageFile& operator=(const RawImageFile&) = delete;

    std::uint64_t SizeBytes() const;
    std::vector<std::uint8_t> ReadBlock(std::uint32_t block) const;
    void WriteBlock(std::uint32_t block, const std::vector<std::uint8_t>& raw);

private:
    int fd_;
    testing::TestGeometry geometry_;
};

// Where a sector's data and spare bytes lie within a raw block.
inline std::size_t SectorDataOffset(const testing::TestGeometry& g, std::uint32_t sector) {
    return static_cast<std::size_t>(sector * g.rawSectorBytes());
}
inline std::size_t SectorSpareOffset(const testing::TestGeometry& g, std::uint32_t sector) {
    return SectorDataOffset(g, sector) + g.sectorBytes;
}

// The data bytes of a raw block, sectors in order, spare left out.
std::vector<std::uint8_t> DataOf(const testing::TestGeometry& g, const std::vector<std::uint8_t>& raw);

}  // namespace splash::reliability
