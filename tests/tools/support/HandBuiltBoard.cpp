/*
 * Lays an erased flash image and its board.json on disk, then changes and reads the image at
 * computed offsets. Sector s of block b begins at b * 8448 + s * 2112, with its 2048 data bytes
 * first and its 64 spare bytes after them. Writers and readers work out such an offset and go
 * through WriteAt or ReadAt, which open the file anew on each call, so no stream is held between
 * calls.
 */
#include "HandBuiltBoard.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <stdexcept>

#include "HostTestSupport.h"
#include "ImageNamedByBoard.h"

namespace splash::tool::testing {

HandBuiltBoard::HandBuiltBoard(std::uint32_t blocks) : root_("splash-board-test"), dir_(root_ / "board") {
    std::filesystem::create_directories(dir_ / "usbdisk");
    std::filesystem::create_directories(scratch());
    std::ofstream config(dir_ / "board.json");
    config << "{\n  \"format\": 1,\n  \"flash\": { \"flash_type\": 2, \"blocks\": " << blocks
           << ", \"sectors_per_block\": " << HandGeometry::kSectorsPerBlock
           << ", \"sector_bytes\": " << HandGeometry::kSectorBytes
           << ", \"spare_bytes\": " << HandGeometry::kSpareBytes << " }\n}\n";
    const std::vector<std::uint8_t> erased(HandGeometry::kRawBlockBytes, 0xFF);
    std::ofstream image(dir_ / "nand.img", std::ios::binary);
    for (std::uint32_t block = 0; block < blocks; ++block) {
        image.write(reinterpret_cast<const char*>(erased.data()),
                    static_cast<std::streamsize>(erased.size()));
    }
    if (!image || !config) throw std::runtime_error("cannot lay the board down");
}

std::filesystem::path HandBuiltBoard::image() const { return splash::testing::ImageNamedByBoard(dir_); }

// Block 10 gets its mark at 10 * 8448 + 2048 + 5 = 86533. WritePiece on the same block sets that
// byte back to 0xFF through kWrittenInfo, so a block meant to stay bad has to be marked after it
// is written.
void HandBuiltBoard::MarkBad(std::uint32_t block) {
    PokeSpare(block, 0, 5, 0x00);
}

void HandBuiltBoard::WritePiece(std::uint32_t block, const std::vector<std::uint8_t>& piece) {
    std::vector<std::uint8_t> data = piece;
    // A short piece is padded to 8192 bytes; a longer one is cut there without an error.
    data.resize(HandGeometry::kBlockBytes, 0xFF);
    for (std::uint32_t sector = 0; sector < HandGeometry::kSectorsPerBlock; ++sector) {
        const std::uint64_t at = std::uint64_t{block} * HandGeometry::kRawBlockBytes +
                                 std::uint64_t{sector} * HandGeometry::kRawSectorBytes;
        const auto from = data.begin() + sector * HandGeometry::kSectorBytes;
        WriteAt(at, std::vector<std::uint8_t>(from, from + HandGeometry::kSectorBytes));
        // Only the first eight spare bytes change. They are written even for a piece of nothing
        // but 0xFF, which keeps such a block distinct from an erased one.
        WriteAt(at + HandGeometry::kSectorBytes, kWrittenInfo);
    }
}

void HandBuiltBoard::WritePicture(const std::vector<std::uint32_t>& blocks,
                                  const std::vector<std::uint8_t>& picture) {
    std::size_t offset = 0;
    for (const std::uint32_t block : blocks) {
        // 24676 bytes over four blocks go as 8192, 8192, 8192 and 100. Once the picture is used
        // up, take is 0 and a surplus block is still written, as 0xFF data with kWrittenInfo.
        const std::size_t take =
            std::min<std::size_t>(HandGeometry::kBlockBytes, picture.size() - offset);
        WritePiece(block, std::vector<std::uint8_t>(
                              picture.begin() + static_cast<std::ptrdiff_t>(offset),
                              picture.begin() + static_cast<std::ptrdiff_t>(offset + take)));
        offset += take;
    }
    if (offset != picture.size()) throw std::logic_error("too few blocks for the picture");
}

void HandBuiltBoard::PokeData(std::uint32_t block, std::uint32_t offset, std::uint8_t value) {
    // The offset counts data bytes only: 5000 is byte 904 of sector 2, at 2 * 2112 + 904 = 5128 in
    // the raw block. From 8192 on it falls in the next block.
    const std::uint32_t sector = offset / HandGeometry::kSectorBytes;
    WriteAt(std::uint64_t{block} * HandGeometry::kRawBlockBytes +
                sector * HandGeometry::kRawSectorBytes + offset % HandGeometry::kSectorBytes,
            {value});
}

void HandBuiltBoard::PokeSpare(std::uint32_t block, std::uint32_t sector, std::uint32_t offset,
                               std::uint8_t value) {
    WriteAt(std::uint64_t{block} * HandGeometry::kRawBlockBytes +
                sector * HandGeometry::kRawSectorBytes + HandGeometry::kSectorBytes + offset,
            {value});
}

std::vector<std::uint8_t> HandBuiltBoard::Data(std::uint32_t block) const {
    std::vector<std::uint8_t> data;
    for (std::uint32_t sector = 0; sector < HandGeometry::kSectorsPerBlock; ++sector) {
        const std::vector<std::uint8_t> part = ReadAt(
            std::uint64_t{block} * HandGeometry::kRawBlockBytes + sector * HandGeometry::kRawSectorBytes,
            HandGeometry::kSectorBytes);
        data.insert(data.end(), part.begin(), part.end());
    }
    return data;
}

std::vector<std::uint8_t> HandBuiltBoard::Spare(std::uint32_t block, std::uint32_t sector) const {
    return ReadAt(std::uint64_t{block} * HandGeometry::kRawBlockBytes +
                      sector * HandGeometry::kRawSectorBytes + HandGeometry::kSectorBytes,
                  HandGeometry::kSpareBytes);
}

void HandBuiltBoard::WriteAt(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
    // Opening with both in and out keeps the contents; out alone would empty the image.
    std::fstream image(this->image(), std::ios::binary | std::ios::in | std::ios::out);
    image.seekp(static_cast<std::streamoff>(offset));
    image.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!image) throw std::runtime_error("cannot write the image");
}

std::vector<std::uint8_t> HandBuiltBoard::ReadAt(std::uint64_t offset, std::size_t count) const {
    std::ifstream image(this->image(), std::ios::binary);
    image.seekg(static_cast<std::streamoff>(offset));
    std::vector<std::uint8_t> bytes(count);
    image.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    // A read past the end sets the fail state, so it throws instead of returning zero padding.
    if (!image) throw std::runtime_error("cannot read the image");
    return bytes;
}

std::vector<std::uint8_t> MakeBmpLike(std::uint32_t bytes) {
    std::vector<std::uint8_t> file(bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) {
        // 8192 * 7 is a multiple of 256, so the first term alone would repeat in every block; the
        // 13 per block tells them apart. Byte 6 is 43, byte 8198 is 56.
        file[i] = static_cast<std::uint8_t>(i * 7 + i / HandGeometry::kBlockBytes * 13 + 1);
    }
    const std::vector<std::uint8_t> start = MakeBmpHeaderDeclaring(bytes, 6);
    std::copy(start.begin(), start.end(), file.begin());
    return file;
}

// The declared size is not compared with bytes, so a test can claim any size; bytes must be at
// least 6 to hold the mark and the size.
std::vector<std::uint8_t> MakeBmpHeaderDeclaring(std::uint32_t declared, std::uint32_t bytes) {
    std::vector<std::uint8_t> file(bytes, 0x00);
    file[0] = 'B';
    file[1] = 'M';
    for (int i = 0; i < 4; ++i) file[2 + i] = static_cast<std::uint8_t>(declared >> (8 * i));
    return file;
}

void WriteWholeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace splash::tool::testing
