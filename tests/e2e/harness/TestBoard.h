// A board in a temporary directory, laid out by the board format alone, so
// that the programs' work can be checked independently of their own code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FreshDirectory.h"
#include "TestPicture.h"

namespace splash::testing {

// One block's data in the default geometry below.
inline constexpr std::uint32_t kBlock = 128 * 1024;

struct TestGeometry {
    std::uint32_t blocks = 1024;
    std::uint32_t sectorsPerBlock = 64;
    std::uint32_t sectorBytes = 2048;
    std::uint32_t spareBytes = 64;

    std::uint64_t rawSectorBytes() const { return sectorBytes + spareBytes; }
    std::uint64_t rawBlockBytes() const { return rawSectorBytes() * sectorsPerBlock; }
    std::uint32_t dataBlockBytes() const { return sectorBytes * sectorsPerBlock; }
};

class TestBoard {
public:
    // `extraJson` is spliced into board.json after the flash section, e.g.
    // `"kernel_route": false,`.
    explicit TestBoard(TestGeometry geometry = {}, const std::string& extraJson = "");

    const std::filesystem::path& dir() const { return dir_.path(); }
    std::filesystem::path usbdisk() const { return dir_ / "usbdisk"; }
    // The flash image board.json names (nand.img until the board is made anew).
    std::filesystem::path image() const;
    const TestGeometry& geometry() const { return geometry_; }

    void WriteConfig(const std::string& json);
    void PutFile(const std::string& name, const std::vector<std::uint8_t>& bytes);

    // Bytes of the image as they stand.
    std::vector<std::uint8_t> BlockData(std::uint32_t block) const;
    std::vector<std::uint8_t> Spare(std::uint32_t block, std::uint32_t sector) const;
    // Clears the bad-block byte of a block's first sector, as a factory mark.
    void MarkBad(std::uint32_t block);
    // A digest of the whole image, to show that nothing changed.
    std::uint64_t ImageDigest() const;

    // The environment that points the program under test at this board.
    std::string boardEnv() const;

private:
    std::vector<std::uint8_t> ReadAt(std::uint64_t offset, std::size_t bytes) const;

    FreshDirectory dir_;  // "splash-e2e-N", removed with the board
    TestGeometry geometry_;
};

// A file's whole content.
std::string ReadText(const std::filesystem::path& file);

// The programs under test: splash-update is the Windows program when the
// tests drive it (ProgramUnderTest.h), else this build's, which
// ThisBuildsUpdateProgram always is.
std::string SplashUpdateProgram();
std::string ThisBuildsUpdateProgram();
std::string SplashBoardProgram();

}  // namespace splash::testing
