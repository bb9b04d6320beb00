/*
 * Builds a blank flash image and its board.json in a fresh directory, then reads or patches the
 * image by offset arithmetic alone. Blocks lie one after another, each a run of sectors whose data
 * bytes are followed by their spare bytes; BlockData, Spare and MarkBad all take their offsets
 * from that layout. Each access resolves the image's name and opens the file anew, so a check sees
 * what a program has just written.
 */
#include "TestBoard.h"

#include "ImageNamedByBoard.h"
#include "ProgramUnderTest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace splash::testing {

TestBoard::TestBoard(TestGeometry geometry, const std::string& extraJson)
    : dir_("splash-e2e"), geometry_(geometry) {
    // Written before the first use of image(), whose name comes from the board's directory. The
    // extra JSON lands between two members, so a non-empty one must end with its own comma.
    WriteConfig("{\n  \"format\": 1,\n  \"flash\": {\"flash_type\": 2, \"blocks\": " +
                std::to_string(geometry.blocks) +
                ", \"sectors_per_block\": " + std::to_string(geometry.sectorsPerBlock) +
                ", \"sector_bytes\": " + std::to_string(geometry.sectorBytes) +
                ", \"spare_bytes\": " + std::to_string(geometry.spareBytes) + "},\n" + extraJson +
                "\n  \"usbdisk\": \"usbdisk\"\n}\n");
    std::filesystem::create_directory(usbdisk());

    const int fd = ::open(image().c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create the image");
    // Erased flash reads as 0xFF. In the default geometry a raw block is 64 * (2048 + 64) = 135168
    // bytes, and 1024 of them make an image of 138412032 bytes.
    const std::vector<std::uint8_t> erased(geometry.rawBlockBytes(), 0xFF);
    for (std::uint32_t block = 0; block < geometry.blocks; ++block) {
        if (::write(fd, erased.data(), erased.size()) != static_cast<ssize_t>(erased.size())) {
            ::close(fd);
            throw std::runtime_error("cannot write the image");
        }
    }
    ::close(fd);
}

std::filesystem::path TestBoard::image() const { return ImageNamedByBoard(dir()); }

std::string TestBoard::boardEnv() const { return ProgramPath(dir()); }

void TestBoard::WriteConfig(const std::string& json) {
    // The temporary stream is flushed and closed at the end of this statement, so a program
    // started next finds the whole text.
    std::ofstream(dir_ / "board.json", std::ios::binary | std::ios::trunc) << json;
}

void TestBoard::PutFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(usbdisk() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> TestBoard::ReadAt(std::uint64_t offset, std::size_t bytes) const {
    std::vector<std::uint8_t> out(bytes);
    const int fd = ::open(image().c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open the image");
    const ssize_t got = ::pread(fd, out.data(), bytes, static_cast<off_t>(offset));
    ::close(fd);
    // A read past the end of the image comes back short; throwing keeps the zeros the vector was
    // filled with from passing for flash content.
    if (got != static_cast<ssize_t>(bytes)) throw std::runtime_error("short read of the image");
    return out;
}

std::vector<std::uint8_t> TestBoard::BlockData(std::uint32_t block) const {
    // rawBlockBytes() is 64 bits wide, so the product does not overflow at 32 bits for large
    // images.
    const std::vector<std::uint8_t> raw = ReadAt(block * geometry_.rawBlockBytes(), geometry_.rawBlockBytes());
    std::vector<std::uint8_t> data;
    data.reserve(geometry_.dataBlockBytes());
    for (std::uint32_t sector = 0; sector < geometry_.sectorsPerBlock; ++sector) {
        // Steps by the raw sector but copies only its data: by default sector 1 starts at raw byte
        // 2112 and gives 2048 bytes, the 64 spare bytes after them being left out.
        const auto first = raw.begin() + static_cast<std::ptrdiff_t>(sector * geometry_.rawSectorBytes());
        data.insert(data.end(), first, first + geometry_.sectorBytes);
    }
    return data;
}

std::vector<std::uint8_t> TestBoard::Spare(std::uint32_t block, std::uint32_t sector) const {
    // By default, block 1 and sector 2 give 135168 + 4224 + 2048 = 141440.
    return ReadAt(block * geometry_.rawBlockBytes() + sector * geometry_.rawSectorBytes() +
                      geometry_.sectorBytes,
                  geometry_.spareBytes);
}

void TestBoard::MarkBad(std::uint32_t block) {
    const int fd = ::open(image().c_str(), O_WRONLY);
    const std::uint8_t zero = 0;
    // Byte 5 of the first sector's spare area, so 2053 for block 0 by default. The block's data
    // stays as it was.
    const off_t at = static_cast<off_t>(block * geometry_.rawBlockBytes() + geometry_.sectorBytes + 5);
    const bool ok = fd >= 0 && ::pwrite(fd, &zero, 1, at) == 1;
    if (fd >= 0) ::close(fd);
    if (!ok) throw std::runtime_error("cannot mark a block bad");
}

std::uint64_t TestBoard::ImageDigest() const {
    // A word-wise mix over the whole image, read a megabyte at a time; any
    // changed byte changes it.
    std::uint64_t digest = 0x9E3779B97F4A7C15ull;
    const int fd = ::open(image().c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open the image");
    std::vector<std::uint64_t> buffer((1 << 20) / sizeof(std::uint64_t));
    ssize_t got;
    std::uint64_t total = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size() * sizeof(std::uint64_t))) > 0) {
        const std::size_t bytes = static_cast<std::size_t>(got);
        // A last read that is no multiple of eight is padded with zeros, so that bytes left from
        // the read before stay out of the digest: 13 bytes get three zeros and are mixed as two
        // words.
        if (bytes % sizeof(std::uint64_t) != 0) {
            std::memset(reinterpret_cast<char*>(buffer.data()) + bytes, 0,
                        sizeof(std::uint64_t) - bytes % sizeof(std::uint64_t));
        }
        for (std::size_t i = 0; i < (bytes + 7) / 8; ++i) {
            digest = (digest ^ buffer[i]) * 0x100000001B3ull;
            digest ^= digest >> 29;
        }
        total += bytes;
    }
    ::close(fd);
    // The length goes in too, because padding makes a 13-byte tail look like 16 bytes ending in
    // zeros.
    return digest ^ total;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string SplashUpdateProgram() {
    const char* windows = std::getenv("SPLASH_TEST_WINDOWS_PROGRAM");
    // An empty variable counts as unset, as in ProgramUnderTest.cpp, so ProgramStart recognises
    // the path returned here.
    return windows != nullptr && *windows != '\0' ? windows : SPLASH_UPDATE_PROGRAM;
}
std::string ThisBuildsUpdateProgram() { return SPLASH_UPDATE_PROGRAM; }
std::string SplashBoardProgram() { return SPLASH_BOARD_PROGRAM; }

}  // namespace splash::testing
