// A board laid down byte by byte from the board format alone, so that what
// the tool reads can be checked against positions worked out by hand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "HostTestSupport.h"

namespace splash::tool::testing {

// 4 sectors of 2048 data + 64 spare bytes: 8192 data bytes a block, so the
// reserved region has 16384 blocks and the splash starts at logical block 256.
struct HandGeometry {
    static constexpr std::uint32_t kSectorBytes = 2048;
    static constexpr std::uint32_t kSpareBytes = 64;
    static constexpr std::uint32_t kSectorsPerBlock = 4;
    static constexpr std::uint32_t kBlockBytes = kSectorBytes * kSectorsPerBlock;
    static constexpr std::uint32_t kRawSectorBytes = kSectorBytes + kSpareBytes;
    static constexpr std::uint32_t kRawBlockBytes = kRawSectorBytes * kSectorsPerBlock;
};

// The sector information the writer gives every sector it writes.
inline const std::vector<std::uint8_t> kWrittenInfo = {0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF};

class HandBuiltBoard {
public:
    // A fully erased flash of `blocks` blocks in a fresh temporary directory.
    explicit HandBuiltBoard(std::uint32_t blocks = 300);

    const std::filesystem::path& dir() const { return dir_; }
    // The flash image board.json names (nand.img until the board is made anew).
    std::filesystem::path image() const;
    // A directory beside the board for files the tests write.
    std::filesystem::path scratch() const { return root_ / "files"; }

    // The factory mark: the first sector's BadBlock byte cleared.
    void MarkBad(std::uint32_t block);
    // One piece as the writer leaves it: `piece` in the block's data, 0xFF
    // after it, and kWrittenInfo in every sector's spare.
    void WritePiece(std::uint32_t block, const std::vector<std::uint8_t>& piece);
    // Cuts `picture` into blocks and writes them to `blocks` in order.
    void WritePicture(const std::vector<std::uint32_t>& blocks,
                      const std::vector<std::uint8_t>& picture);

    void PokeData(std::uint32_t block, std::uint32_t offset, std::uint8_t value);
    void PokeSpare(std::uint32_t block, std::uint32_t sector, std::uint32_t offset, std::uint8_t value);

    std::vector<std::uint8_t> Data(std::uint32_t block) const;
    std::vector<std::uint8_t> Spare(std::uint32_t block, std::uint32_t sector) const;

private:
    void WriteAt(std::uint64_t offset, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> ReadAt(std::uint64_t offset, std::size_t count) const;

    splash::testing::FreshDirectory root_;  // holds the board and the scratch files
    std::filesystem::path dir_;
};

// A file of `bytes` bytes that begins like a BMP: "BM", the size, then a
// pattern that differs from block to block and from byte to byte.
std::vector<std::uint8_t> MakeBmpLike(std::uint32_t bytes);
// A BMP-like start declaring `declared` bytes, only `bytes` long.
std::vector<std::uint8_t> MakeBmpHeaderDeclaring(std::uint32_t declared, std::uint32_t bytes = 64);

using ::splash::testing::ReadWholeFile;
void WriteWholeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace splash::tool::testing
