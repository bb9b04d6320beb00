#include "targets/board/NandImage.h"

#include <limits>
#include <utility>
#include <vector>

#include "targets/board/SystemError.h"
#include "text/CountText.h"

namespace splash::board {

namespace {

std::string GeometryText(const FlashGeometry& g) {
    return text::CountText(g.blocks, "block", "blocks") + " x " +
           text::CountText(g.sectors_per_block, "sector", "sectors") + " x (" + std::to_string(g.sector_bytes) +
           " + " + std::to_string(g.spare_bytes) +
           ") bytes";
}

// A raw block must be addressable in memory; on a 32-bit host the largest
// geometries are not.
bool FitsInMemory(const FlashGeometry& geometry) {
    return geometry.RawBlockBytes() <= std::numeric_limits<std::size_t>::max() / 2;
}

}  // namespace

NandImage::NandImage(os::HostFile file, std::filesystem::path path, const FlashGeometry& geometry, Access access)
    : file_(std::move(file)), path_(std::move(path)), geometry_(geometry), access_(access) {}

NandImage::NandImage(NandImage&& other) noexcept
    : file_(std::move(other.file_)),
      path_(std::move(other.path_)),
      geometry_(other.geometry_),
      access_(other.access_),
      report_(std::move(other.report_)),
      hostFailed_(other.hostFailed_) {}

NandImage& NandImage::operator=(NandImage&& other) noexcept {
    if (this != &other) {
        file_ = std::move(other.file_);
        path_ = std::move(other.path_);
        geometry_ = other.geometry_;
        access_ = other.access_;
        report_ = std::move(other.report_);
        hostFailed_ = other.hostFailed_;
    }
    return *this;
}

NandImage::~NandImage() = default;

NandImage NandImage::Open(const std::filesystem::path& file, const FlashGeometry& geometry,
                          Access access) {
    if (!FitsInMemory(geometry)) {
        throw BoardError(os::PathText(file) + ": a block of " + GeometryText(geometry) +
                         " is too large for this host");
    }
    std::error_code error;
    os::HostFile opened = os::HostFile::Open(
        file,
        {.access = access == Access::ReadWrite ? os::HostFile::Access::ReadWrite : os::HostFile::Access::Read,
         .writeThrough = access == Access::ReadWrite},
        error);
    if (!opened.is_open()) ThrowSystemError("cannot open " + os::PathText(file), error);
    NandImage image(std::move(opened), file, geometry, access);

    const bool regular = image.file_.IsRegular(error);
    const std::optional<std::uint64_t> actual = error ? std::nullopt : image.file_.Size(error);
    if (error) ThrowSystemError("cannot open " + os::PathText(file), error);
    if (!regular) throw BoardError(os::PathText(file) + " is not a regular file");
    if (*actual != geometry.ImageBytes()) {
        throw BoardError(os::PathText(file) + " holds " + text::CountText(*actual, "byte", "bytes") +
                         ", but the board's flash (" + GeometryText(geometry) + ") needs " +
                         std::to_string(geometry.ImageBytes()) + " bytes");
    }
    return image;
}

void NandImage::Create(const std::filesystem::path& file, const FlashGeometry& geometry) {
    if (!FitsInMemory(geometry)) {
        throw BoardError(os::PathText(file) + ": a block of " + GeometryText(geometry) +
                         " is too large for this host");
    }
    // A link at the name is refused rather than written through.
    std::error_code error;
    os::HostFile made = os::HostFile::Open(file,
                                   {.access = os::HostFile::Access::Write,
                                    .creation = os::HostFile::Creation::Truncated,
                                    .followLinks = false},
                                   error);
    if (!made.is_open()) ThrowSystemError("cannot create " + os::PathText(file), error);
    NandImage image(std::move(made), file, geometry, Access::ReadWrite);

    const auto fail = [&file, &image](const std::error_code& why) {
        image.file_ = os::HostFile();
        std::error_code ignored;
        os::RemoveEntry(file, ignored);
        ThrowSystemError("cannot create " + os::PathText(file), why);
    };
    // Reserving the space first turns a full disk into one clear error
    // rather than a short image; file systems without it just go on.
    if (!image.file_.Reserve(geometry.ImageBytes(), error)) fail(error);

    const std::vector<std::uint8_t> erased(static_cast<std::size_t>(geometry.RawBlockBytes()), 0xFF);
    for (std::uint32_t block = 0; block < geometry.blocks; ++block) {
        if (!image.file_.WriteAt(erased, geometry.SectorOffset(block, 0), error)) {
            fail(error ? error : std::make_error_code(std::errc::no_space_on_device));
        }
    }
    // No fsync: the page cache holds the fresh image well enough, and
    // waiting for 277 MB to reach the disk would make creating a board slow.
}

bool NandImage::Failed(const std::string& line) const {
    hostFailed_ = true;
    if (report_) report_(line);
    return false;
}

bool NandImage::Reported(bool done, const std::error_code& error, const char* verb) const {
    if (done) return true;
    // A file cut short under us reads as an end without an error.
    const std::string reason = error ? error.message() : "the file ends early";
    return Failed(std::string("cannot ") + verb + " " + os::PathText(path_) + ": " + reason);
}

bool NandImage::StillTheBoards() { return StillTheBoards(false); }

bool NandImage::StillTheBoards(bool lookAtTheName) {
    if (hostFailed_) return false;
    std::error_code error;
    const std::optional<os::HostFile::Facts> open = file_.IdentityAndSize(error);
    if (!open) return Reported(false, error, "look at");
    const std::string image = "the flash image " + os::PathText(path_);
    constexpr const char* kInUse = " while the board was in use";
    if (lookAtTheName) {
        const std::optional<os::FileIdentity> named = os::IdentityAt(path_, error);
        if (!named) {
            std::error_code ignored;
            const std::optional<os::EntryStatus> there = os::LookAt(path_, ignored);
            if (there && there->kind == os::EntryKind::Missing) return Failed(image + " was removed" + kInUse);
            return Reported(false, error, "look at");
        }
        if (*named != open->identity) return Failed(image + " was replaced by another file" + kInUse);
    }
    if (open->size != geometry_.ImageBytes()) {
        return Failed(image + (open->size < geometry_.ImageBytes() ? " was cut to " : " grew to ") +
                      text::CountText(open->size, "byte", "bytes") + kInUse + "; the board's flash needs " +
                      std::to_string(geometry_.ImageBytes()));
    }
    return true;
}

bool NandImage::ReadAt(std::span<std::uint8_t> raw, std::uint64_t offset) const {
    if (hostFailed_) return false;
    std::error_code error;
    return Reported(file_.ReadAt(raw, offset, error), error, "read");
}

bool NandImage::WriteAt(std::span<const std::uint8_t> raw, std::uint64_t offset) {
    if (!StillTheBoards(true)) return false;
    std::error_code error;
    return Reported(file_.WriteAt(raw, offset, error), error, "write");
}

bool NandImage::ReadBlock(std::uint32_t block, std::span<std::uint8_t> raw) const {
    if (block >= geometry_.blocks || raw.size() != geometry_.RawBlockBytes()) return false;
    return ReadAt(raw, geometry_.SectorOffset(block, 0));
}

bool NandImage::WriteBlock(std::uint32_t block, std::span<const std::uint8_t> raw) {
    if (!writable() || block >= geometry_.blocks || raw.size() != geometry_.RawBlockBytes()) {
        return false;
    }
    return WriteAt(raw, geometry_.SectorOffset(block, 0));
}

bool NandImage::SectorsFit(std::uint32_t block, std::uint32_t firstSector, std::size_t rawBytes) const {
    const std::uint64_t sectorBytes = geometry_.RawSectorBytes();
    if (block >= geometry_.blocks || firstSector >= geometry_.sectors_per_block) return false;
    if (rawBytes == 0 || rawBytes % sectorBytes != 0) return false;
    return firstSector + rawBytes / sectorBytes <= geometry_.sectors_per_block;
}

bool NandImage::ReadSectors(std::uint32_t block, std::uint32_t firstSector, std::span<std::uint8_t> raw) const {
    if (!SectorsFit(block, firstSector, raw.size())) return false;
    return ReadAt(raw, geometry_.SectorOffset(block, firstSector));
}

bool NandImage::WriteSectors(std::uint32_t block, std::uint32_t firstSector, std::span<const std::uint8_t> raw) {
    if (!writable() || !SectorsFit(block, firstSector, raw.size())) return false;
    return WriteAt(raw, geometry_.SectorOffset(block, firstSector));
}

bool NandImage::ReadSpare(std::uint32_t block, std::uint32_t sector,
                          std::span<std::uint8_t> spare) const {
    if (block >= geometry_.blocks || sector >= geometry_.sectors_per_block ||
        spare.size() != geometry_.spare_bytes) {
        return false;
    }
    return ReadAt(spare, geometry_.SectorOffset(block, sector) + geometry_.sector_bytes);
}

}  // namespace splash::board
