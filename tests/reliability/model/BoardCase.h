// One randomised board and update: geometry, route, the faults laid into
// the image and into board.json, old contents, and the picture's size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Rng.h"
#include "TestBoard.h"
#include "targets/board/BoardConfig.h"

namespace splash::reliability {

// The reserved region at the start of the flash, and the offset of the splash area in it.
inline constexpr std::uint64_t kRegionBytes = 128ull * 1024 * 1024;
inline constexpr std::uint64_t kSplashBytes = 2ull * 1024 * 1024;

// A factory bad-block mark: the first sector's BadBlock byte, not 0xFF.
struct FactoryMark {
    std::uint32_t block;
    std::uint8_t value;
};

// Which picture size a case asks for; the bytes follow from the block size
// and from the room the board leaves.
enum class SizeKind {
    Empty,
    OneByte,
    BlockLessOne,
    Block,
    BlockPlusOne,
    SeveralBlocks,
    RoomExactly,
    RoomPlusOne,
};
inline constexpr int kSizeKinds = 8;
const char* SizeKindName(SizeKind kind);

// What the picture's first bytes tell the boot loader: "BM" and the length it
// reads. Only a showable header is written; the rest are refused untouched.
enum class HeaderKind {
    Showable,            // "BM" and a length from 54 bytes up to the file's size
    NotBm,               // a PNG's first byte, or "Bm"
    LengthBelowHeaders,  // "BM" and a length below 54
    LengthBeyondFile,    // "BM" and a length past the file's end
};
inline constexpr int kHeaderKinds = 4;
const char* HeaderKindName(HeaderKind kind);

struct BoardCase {
    board::BoardConfig config;            // geometry, route and the fault lists
    std::vector<FactoryMark> factoryBad;  // marks laid into the image
    std::vector<std::uint32_t> oldContent;  // blocks holding bytes of an earlier life
    std::uint64_t contentSeed = 0;        // for the old contents and the picture
    SizeKind sizeKind = SizeKind::Empty;
    std::uint32_t severalBlocks = 2;      // for SeveralBlocks: whole blocks before the tail
    std::uint32_t severalTail = 0;        // and the bytes after them
    HeaderKind headerKind = HeaderKind::Showable;

    testing::TestGeometry Geometry() const;
    std::string Describe() const;
};

// A case drawn from `rng`: the geometries of the boards the tool meets,
// flashes both smaller and larger than the reserved region, and faults
// gathered around the splash area where they change the outcome.
BoardCase RandomCase(Rng& rng);

// Lays the case's board down in `dir`: board.json and an erased nand.img by
// the board's own CreateBoard, then the old contents and factory marks
// written into the image directly.
void LayDownBoard(const BoardCase& boardCase, const std::filesystem::path& dir);

// The picture's size for the case, given the room the board leaves.
std::uint64_t PictureSize(const BoardCase& boardCase, std::uint64_t room);

// The picture's bytes: they depend on the case's seed, header kind and size alone.
std::vector<std::uint8_t> PictureBytes(const BoardCase& boardCase, std::uint64_t size);
// Its first `bytes` bytes (fewer when it is shorter), as PictureBytes has them.
std::vector<std::uint8_t> PictureStart(const BoardCase& boardCase, std::uint64_t size, std::size_t bytes);

}  // namespace splash::reliability
