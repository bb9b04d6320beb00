// splash-board's read-back of the splash (extract and verify) on any flash
// contents: bad marks around the splash start, a flash that may end before
// it, and block data whose first bytes are a BMP header or anything else.
//
// It may refuse only with SplashError or BoardError. What it finds must be a
// picture the boot loader could show: its start block where the layout maps
// it (worked out here again from the marks laid down), its length within the
// BMP header's bounds and the room, its blocks good and in order, and its
// pieces covering exactly its length.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTempDir.h"
#include "SplashReader.h"
#include "targets/board/BoardError.h"

namespace {

using namespace splash;

// 32 KiB blocks of 64 sectors: 4096 reserved blocks, the splash at block 64.
const board::FlashGeometry kGeometry{2, 0, 64, 512, 16};
constexpr std::uint32_t kBlockBytes = 64 * 512;
constexpr std::uint32_t kReserved = 0x8000000 / kBlockBytes;
constexpr std::uint32_t kSplash = 0x200000 / kBlockBytes;

// One erased image file per flash length, made on first use. Each input is
// laid into it a whole raw block at a time and taken out again afterwards,
// which keeps an input far cheaper than writing a fresh image.
class LaidImage {
public:
    explicit LaidImage(const board::FlashGeometry& geometry) : geometry_(geometry) {
        path_ = fuzz::FuzzTempDir() / ("nand-" + std::to_string(geometry.blocks) + ".img");
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT, 0600);
        FUZZ_CHECK(fd_ >= 0, "cannot open the image");
        if (static_cast<std::uint64_t>(::lseek(fd_, 0, SEEK_END)) != geometry.ImageBytes()) {
            for (std::uint32_t b = 0; b < geometry.blocks; ++b) Put(b, Erased());
        }
    }
    ~LaidImage() {
        for (std::uint32_t block : touched_) Put(block, Erased());
        ::close(fd_);
    }
    LaidImage(const LaidImage&) = delete;
    LaidImage& operator=(const LaidImage&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::vector<std::uint8_t> Erased() const {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(geometry_.RawBlockBytes()), 0xFF);
    }
    void Lay(std::uint32_t block, const std::vector<std::uint8_t>& raw) {
        touched_.push_back(block);
        Put(block, raw);
    }

private:
    void Put(std::uint32_t block, const std::vector<std::uint8_t>& raw) {
        const auto at = static_cast<off_t>(geometry_.SectorOffset(block, 0));
        FUZZ_CHECK(::pwrite(fd_, raw.data(), raw.size(), at) == static_cast<ssize_t>(raw.size()),
                   "cannot write the image");
    }

    board::FlashGeometry geometry_;
    std::filesystem::path path_;
    int fd_ = -1;
    std::vector<std::uint32_t> touched_;
};

std::optional<std::uint32_t> MapStart(const std::vector<bool>& bad) {
    std::uint32_t shifted = kSplash;
    for (std::uint32_t b = 0; b <= kSplash; ++b) shifted += bad[b] ? 1 : 0;
    while (shifted < kReserved && bad[shifted]) ++shifted;
    if (shifted >= kReserved) return std::nullopt;
    return shifted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    board::FlashGeometry geometry = kGeometry;
    geometry.blocks = kSplash - 4 + in.Byte() % 24;  // from just before the splash to well past it

    std::vector<bool> bad(kReserved);
    for (std::uint32_t b = geometry.blocks; b < kReserved; ++b) bad[b] = true;
    std::map<std::uint32_t, std::uint8_t> marks;  // block -> its first sector's BadBlock byte
    const std::uint8_t markCount = in.Byte() % 12;
    for (std::uint8_t i = 0; i < markCount; ++i) {
        // Around the splash start, where a mark moves it.
        const std::uint32_t block = kSplash - 6 + in.Byte() % 16;
        const std::uint8_t mark = in.Byte();
        if (block >= geometry.blocks) continue;
        marks[block] = mark;
        bad[block] = mark != 0xFF;
    }
    // The same bytes open every block where the start can land, so that
    // whichever block it maps to begins with them.
    const std::span<const std::uint8_t> bytes = in.Take(kBlockBytes);
    LaidImage image(geometry);
    for (std::uint32_t block = kSplash - 6; block < std::min(geometry.blocks, kSplash + 24); ++block) {
        std::vector<std::uint8_t> raw = image.Erased();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto sector = static_cast<std::uint32_t>(i / geometry.sector_bytes);
            raw[static_cast<std::size_t>(geometry.RawSectorBytes() * sector + i % geometry.sector_bytes)] = bytes[i];
        }
        if (marks.count(block) != 0) raw[geometry.sector_bytes + 5] = marks[block];
        image.Lay(block, raw);
    }
    const tool::RawFlash flash(board::NandImage::Open(image.path(), geometry, board::NandImage::Access::ReadOnly));

    FUZZ_CHECK(tool::SplashStartBlock(flash) == MapStart(bad), "the start block is not where the layout maps it");    tool::SplashLocation splash;
    try {
        splash = tool::LocateSplash(flash);
    } catch (const tool::SplashError&) {
        return 0;
    } catch (const board::BoardError&) {
        return 0;
    }
    FUZZ_CHECK(splash.startBlock == MapStart(bad) && splash.logicalStart == kSplash, "the picture found elsewhere");
    FUZZ_CHECK(splash.length >= 54, "a picture shorter than its BMP header");
    std::uint64_t good = 0;
    for (std::uint32_t b = splash.startBlock; b < kReserved; ++b) good += bad[b] ? 0 : 1;
    FUZZ_CHECK(splash.length <= good * kBlockBytes, "a picture longer than the room");
    FUZZ_CHECK(splash.blocks.size() == (std::uint64_t{splash.length} + kBlockBytes - 1) / kBlockBytes,
               "another number of blocks than pieces");
    for (std::size_t i = 0; i < splash.blocks.size(); ++i) {
        FUZZ_CHECK(!bad[splash.blocks[i]], "a picture block that is bad");
        FUZZ_CHECK(i == 0 ? splash.blocks[0] == splash.startBlock : splash.blocks[i] > splash.blocks[i - 1],
                   "picture blocks out of order");
        if (i == 0) continue;
        for (std::uint32_t b = splash.blocks[i - 1] + 1; b < splash.blocks[i]; ++b) {
            FUZZ_CHECK(bad[b], "a good block skipped between pieces");
        }
    }

    std::uint64_t covered = 0;
    std::size_t visited = 0;
    tool::ForEachSplashPiece(flash, splash, [&](const tool::SplashPiece& piece) {
        FUZZ_CHECK(visited < splash.blocks.size() && piece.block == splash.blocks[visited], "a piece out of order");
        FUZZ_CHECK(piece.offset == covered, "pieces that do not follow one another");
        FUZZ_CHECK(piece.blockData.size() == kBlockBytes, "a piece's block of the wrong size");
        FUZZ_CHECK(piece.picture.size() <= piece.blockData.size() && piece.picture.data() == piece.blockData.data(),
                   "a piece that is not the start of its block");
        covered += piece.picture.size();
        ++visited;
    });
    FUZZ_CHECK(visited == splash.blocks.size() && covered == splash.length, "pieces that do not cover the picture");
    return 0;
}
