#include "BootLoaderReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace splash::testing {

namespace {

// The boot loader's own constants: the reserved region is the first 128 MiB
// of the flash, and the picture begins 2 MiB into it.
constexpr std::uint64_t kReservedRegionBytes = 128ull * 1024 * 1024;
constexpr std::uint64_t kSplashOffsetBytes = 2ull * 1024 * 1024;
constexpr std::size_t kBadBlockSpareByte = 5;

class ImageFile {
public:
    explicit ImageFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY)) {
        if (fd_ < 0) throw std::runtime_error("cannot open " + path.string());
    }
    ~ImageFile() { ::close(fd_); }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    void Read(std::uint64_t offset, std::uint8_t* into, std::size_t bytes) const {
        while (bytes > 0) {
            const ssize_t got = ::pread(fd_, into, bytes, static_cast<off_t>(offset));
            if (got <= 0) throw std::runtime_error("short read of the image");
            into += got;
            bytes -= static_cast<std::size_t>(got);
            offset += static_cast<std::uint64_t>(got);
        }
    }

private:
    int fd_;
};

std::vector<bool> BadBlocksOf(const ImageFile& file, const TestGeometry& g) {
    std::vector<bool> bad(ReservedBlocksOf(g));
    for (std::uint32_t block = 0; block < bad.size(); ++block) {
        if (block >= g.blocks) {
            bad[block] = true;
            continue;
        }
        std::uint8_t mark = 0;
        file.Read(block * g.rawBlockBytes() + g.sectorBytes + kBadBlockSpareByte, &mark, 1);
        bad[block] = mark != 0xFF;
    }
    return bad;
}

}  // namespace

std::uint32_t ReservedBlocksOf(const TestGeometry& geometry) {
    return static_cast<std::uint32_t>(kReservedRegionBytes / geometry.dataBlockBytes());
}

std::uint32_t SplashStartOf(const TestGeometry& geometry) {
    return static_cast<std::uint32_t>(kSplashOffsetBytes / geometry.dataBlockBytes());
}

std::vector<bool> BootLoaderBadBlocks(const std::filesystem::path& image, const TestGeometry& geometry) {
    const ImageFile file(image);
    return BadBlocksOf(file, geometry);
}

std::optional<std::uint32_t> BootLoaderStartBlock(const std::vector<bool>& bad,
                                                  std::uint32_t logicalStart) {
    if (logicalStart >= bad.size()) return std::nullopt;
    std::size_t shifted = logicalStart;
    for (std::size_t block = 0; block <= logicalStart; ++block) {
        if (bad[block]) ++shifted;
    }
    while (shifted < bad.size() && bad[shifted]) ++shifted;
    if (shifted >= bad.size()) return std::nullopt;
    return static_cast<std::uint32_t>(shifted);
}

BootLoaderReading ReadSplashAsBootLoader(const std::filesystem::path& image,
                                         const TestGeometry& geometry, std::uint64_t length) {
    const ImageFile file(image);
    const std::vector<bool> bad = BadBlocksOf(file, geometry);
    BootLoaderReading reading;
    reading.startBlock = BootLoaderStartBlock(bad, SplashStartOf(geometry));
    if (!reading.startBlock || length == 0) return reading;

    std::vector<std::uint8_t> sector(geometry.sectorBytes);
    std::size_t block = *reading.startBlock;
    while (reading.picture.size() < length) {
        reading.blocks.push_back(static_cast<std::uint32_t>(block));
        for (std::uint32_t s = 0; s < geometry.sectorsPerBlock && reading.picture.size() < length; ++s) {
            file.Read(block * geometry.rawBlockBytes() + s * geometry.rawSectorBytes(), sector.data(),
                      sector.size());
            const std::uint64_t wanted = length - reading.picture.size();
            const std::size_t take = wanted < sector.size() ? static_cast<std::size_t>(wanted) : sector.size();
            reading.picture.insert(reading.picture.end(), sector.begin(),
                                   sector.begin() + static_cast<std::ptrdiff_t>(take));
        }
        if (reading.picture.size() >= length) break;
        do {
            ++block;
        } while (block < bad.size() && bad[block]);
        if (block >= bad.size()) break;  // the good blocks ran out before the picture did
    }
    return reading;
}

}  // namespace splash::testing
