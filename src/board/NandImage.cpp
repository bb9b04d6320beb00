#include "board/NandImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "board/SystemError.h"

static_assert(sizeof(off_t) == 8, "images beyond 2 GiB need 64-bit file offsets");

namespace splash::board {

namespace {

bool ReadFully(int fd, std::uint8_t* buffer, std::size_t bytes, std::uint64_t offset) {
    errno = 0;
    while (bytes > 0) {
        const ssize_t got = ::pread(fd, buffer, bytes, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // an error, or the file was cut short under us
        buffer += got;
        bytes -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool WriteFully(int fd, const std::uint8_t* buffer, std::size_t bytes, std::uint64_t offset) {
    errno = 0;
    while (bytes > 0) {
        const ssize_t put = ::pwrite(fd, buffer, bytes, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        buffer += put;
        bytes -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return true;
}

std::string GeometryText(const FlashGeometry& g) {
    return std::to_string(g.blocks) + " blocks x " + std::to_string(g.sectors_per_block) +
           " sectors x (" + std::to_string(g.sector_bytes) + " + " + std::to_string(g.spare_bytes) +
           ") bytes";
}

// A raw block must be addressable in memory; on a 32-bit host the largest
// geometries are not.
bool FitsInMemory(const FlashGeometry& geometry) {
    return geometry.RawBlockBytes() <= std::numeric_limits<std::size_t>::max() / 2;
}

}  // namespace

NandImage::NandImage(int fd, std::filesystem::path path, const FlashGeometry& geometry, Access access)
    : fd_(fd), path_(std::move(path)), geometry_(geometry), access_(access) {}

NandImage::NandImage(NandImage&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      geometry_(other.geometry_),
      access_(other.access_),
      report_(std::move(other.report_)) {}

NandImage& NandImage::operator=(NandImage&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        geometry_ = other.geometry_;
        access_ = other.access_;
        report_ = std::move(other.report_);
    }
    return *this;
}

NandImage::~NandImage() {
    if (fd_ >= 0) ::close(fd_);
}

NandImage NandImage::Open(const std::filesystem::path& file, const FlashGeometry& geometry,
                          Access access) {
    if (!FitsInMemory(geometry)) {
        throw BoardError(file.string() + ": a block of " + GeometryText(geometry) +
                         " is too large for this host");
    }
    const int flags = (access == Access::ReadWrite ? O_RDWR | O_DSYNC : O_RDONLY) | O_CLOEXEC;
    const int fd = ::open(file.c_str(), flags);
    if (fd < 0) ThrowSystemError("cannot open " + file.string(), errno);
    NandImage image(fd, file, geometry, access);

    struct stat status {};
    if (::fstat(fd, &status) != 0) ThrowSystemError("cannot open " + file.string(), errno);
    if (!S_ISREG(status.st_mode)) throw BoardError(file.string() + " is not a regular file");
    const auto actual = static_cast<std::uint64_t>(status.st_size);
    if (actual != geometry.ImageBytes()) {
        throw BoardError(file.string() + " holds " + std::to_string(actual) +
                         " bytes, but the board's flash (" + GeometryText(geometry) + ") needs " +
                         std::to_string(geometry.ImageBytes()) + " bytes");
    }
    return image;
}

void NandImage::Create(const std::filesystem::path& file, const FlashGeometry& geometry) {
    if (!FitsInMemory(geometry)) {
        throw BoardError(file.string() + ": a block of " + GeometryText(geometry) +
                         " is too large for this host");
    }
    // A link at the name is refused rather than written through.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) ThrowSystemError("cannot create " + file.string(), errno);
    NandImage image(fd, file, geometry, Access::ReadWrite);

    const auto fail = [&file](int error) {
        ::unlink(file.c_str());
        ThrowSystemError("cannot create " + file.string(), error);
    };
    // Reserving the space first turns a full disk into one clear error
    // rather than a short image; file systems without it just go on.
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(geometry.ImageBytes()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) fail(reserved);

    const std::vector<std::uint8_t> erased(static_cast<std::size_t>(geometry.RawBlockBytes()), 0xFF);
    for (std::uint32_t block = 0; block < geometry.blocks; ++block) {
        errno = 0;
        if (!image.WriteBlock(block, erased)) fail(errno != 0 ? errno : ENOSPC);
    }
    // No fsync: the page cache holds the fresh image well enough, and
    // waiting for 277 MB to reach the disk would make creating a board slow.
}

bool NandImage::Reported(bool done, const char* verb) const {
    if (!done && report_) {
        // A file cut short under us reads as an end without an error.
        const std::string reason = errno != 0 ? std::strerror(errno) : "the file ends early";
        report_(std::string("cannot ") + verb + " " + path_.string() + ": " + reason);
    }
    return done;
}

bool NandImage::ReadBlock(std::uint32_t block, std::span<std::uint8_t> raw) const {
    if (block >= geometry_.blocks || raw.size() != geometry_.RawBlockBytes()) return false;
    return Reported(ReadFully(fd_, raw.data(), raw.size(), geometry_.SectorOffset(block, 0)), "read");
}

bool NandImage::WriteBlock(std::uint32_t block, std::span<const std::uint8_t> raw) {
    if (!writable() || block >= geometry_.blocks || raw.size() != geometry_.RawBlockBytes()) {
        return false;
    }
    return Reported(WriteFully(fd_, raw.data(), raw.size(), geometry_.SectorOffset(block, 0)), "write");
}

bool NandImage::SectorsFit(std::uint32_t block, std::uint32_t firstSector, std::size_t rawBytes) const {
    const std::uint64_t sectorBytes = geometry_.RawSectorBytes();
    if (block >= geometry_.blocks || firstSector >= geometry_.sectors_per_block) return false;
    if (rawBytes == 0 || rawBytes % sectorBytes != 0) return false;
    return firstSector + rawBytes / sectorBytes <= geometry_.sectors_per_block;
}

bool NandImage::ReadSectors(std::uint32_t block, std::uint32_t firstSector, std::span<std::uint8_t> raw) const {
    if (!SectorsFit(block, firstSector, raw.size())) return false;
    return Reported(ReadFully(fd_, raw.data(), raw.size(), geometry_.SectorOffset(block, firstSector)), "read");
}

bool NandImage::WriteSectors(std::uint32_t block, std::uint32_t firstSector, std::span<const std::uint8_t> raw) {
    if (!writable() || !SectorsFit(block, firstSector, raw.size())) return false;
    return Reported(WriteFully(fd_, raw.data(), raw.size(), geometry_.SectorOffset(block, firstSector)), "write");
}

bool NandImage::ReadSpare(std::uint32_t block, std::uint32_t sector,
                          std::span<std::uint8_t> spare) const {
    if (block >= geometry_.blocks || sector >= geometry_.sectors_per_block ||
        spare.size() != geometry_.spare_bytes) {
        return false;
    }
    return Reported(ReadFully(fd_, spare.data(), spare.size(),
                              geometry_.SectorOffset(block, sector) + geometry_.sector_bytes),
                    "read");
}

}  // namespace splash::board
