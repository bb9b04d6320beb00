#include "RawImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace splash::reliability {

RawImageFile::RawImageFile(const std::filesystem::path& path, const testing::TestGeometry& geometry,
                           bool writable)
    : fd_(::open(path.c_str(), writable ? O_RDWR : O_RDONLY)), geometry_(geometry) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + path.string());
}

RawImageFile::~RawImageFile() { ::close(fd_); }

std::uint64_t RawImageFile::SizeBytes() const {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) throw std::runtime_error("cannot stat the image");
    return static_cast<std::uint64_t>(status.st_size);
}

std::vector<std::uint8_t> RawImageFile::ReadBlock(std::uint32_t block) const {
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(geometry_.rawBlockBytes()));
    std::size_t done = 0;
    const std::uint64_t at = block * geometry_.rawBlockBytes();
    while (done < raw.size()) {
        const ssize_t got = ::pread(fd_, raw.data() + done, raw.size() - done, static_cast<off_t>(at + done));
        if (got <= 0) throw std::runtime_error("short read of block " + std::to_string(block));
        done += static_cast<std::size_t>(got);
    }
    return raw;
}

void RawImageFile::WriteBlock(std::uint32_t block, const std::vector<std::uint8_t>& raw) {
    if (raw.size() != geometry_.rawBlockBytes()) throw std::logic_error("a raw block of the wrong size");
    std::size_t done = 0;
    const std::uint64_t at = block * geometry_.rawBlockBytes();
    while (done < raw.size()) {
        const ssize_t put = ::pwrite(fd_, raw.data() + done, raw.size() - done, static_cast<off_t>(at + done));
        if (put <= 0) throw std::runtime_error("short write of block " + std::to_string(block));
        done += static_cast<std::size_t>(put);
    }
}

std::vector<std::uint8_t> DataOf(const testing::TestGeometry& g, const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> data;
    data.reserve(g.dataBlockBytes());
    for (std::uint32_t sector = 0; sector < g.sectorsPerBlock; ++sector) {
        const auto first = raw.begin() + static_cast<std::ptrdiff_t>(SectorDataOffset(g, sector));
        data.insert(data.end(), first, first + g.sectorBytes);
    }
    return data;
}

}  // namespace splash::reliability
