// board.json: what kind of board a board directory simulates.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "targets/board/BoardError.h"

namespace splash::board {

// The NAND flash geometry. Every value has been checked by the loader, so the
// products below never overflow.
struct FlashGeometry {
    std::uint32_t flash_type = 2;
    std::uint32_t blocks = 2048;
    std::uint32_t sectors_per_block = 64;
    std::uint32_t sector_bytes = 2048;
    std::uint32_t spare_bytes = 64;

    // Bytes of one sector in nand.img: its data, then its spare area.
    std::uint64_t RawSectorBytes() const { return std::uint64_t{sector_bytes} + spare_bytes; }
    // Bytes of one block in nand.img.
    std::uint64_t RawBlockBytes() const { return RawSectorBytes() * sectors_per_block; }
    // The size nand.img must have.
    std::uint64_t ImageBytes() const { return RawBlockBytes() * blocks; }
    // Data bytes per block, as FlashInfo's NbBytePerBlock reports it.
    std::uint32_t DataBlockBytes() const { return sector_bytes * sectors_per_block; }
    std::uint64_t TotalSectors() const { return std::uint64_t{blocks} * sectors_per_block; }
    // Where a sector's raw bytes start in nand.img.
    std::uint64_t SectorOffset(std::uint32_t block, std::uint32_t sector) const {
        return RawBlockBytes() * block + RawSectorBytes() * sector;
    }

    bool operator==(const FlashGeometry&) const = default;
};

struct StoreConfig {
    std::string name;    // the store's name, e.g. "NANDFS" (at most 31 characters)
    std::string device;  // its device, e.g. "DSK1:" (at most 7 characters)

    bool operator==(const StoreConfig&) const = default;
};

// Blocks and pages on which the flash refuses a request; each list is a row
// of kFlashFaultKinds (FlashFaultKinds.h), which says what it names and refuses.
// Built with designated initialisers (FaultConfig{.erase_fail = {3}}), so that
// a list added here leaves every other set as it was. Each list has its own
// initialiser so that a set naming only some lists builds warning-free.
struct FaultConfig {
    std::vector<std::uint32_t> erase_fail{};
    std::vector<std::uint32_t> write_fail{};
    std::vector<std::uint32_t> status_fail{};
    std::vector<std::uint32_t> program_fail{};  // global page numbers

    bool operator==(const FaultConfig&) const = default;
};

// The flash image's file when board.json names none.
inline constexpr const char* kImageFileName = "nand.img";

struct BoardConfig {
    int format = 1;
    FlashGeometry flash;
    // The flash image's file in the board directory (a name, no path). A board
    // made anew gives its image the other of two names, so that replacing
    // board.json alone switches from the old board to the new one.
    std::string image = kImageFileName;
    // Whether the kernel serves IOCTL_HAL_NAND_REQUEST; without it only the
    // NAND driver's route is left.
    bool kernel_route = true;
    // The one device that answers the NAND driver's I/O controls.
    std::string nand_device = "DSK1:";
    // The store search walks these in order.
    std::vector<StoreConfig> stores = {{"USBDISK", "DSK2:"}, {"NANDFS", "DSK1:"}};
    // The USB disk's directory, relative to the board directory or absolute.
    std::string usbdisk = "usbdisk";
    FaultConfig faults;

    bool operator==(const BoardConfig&) const = default;
};

// Parses board.json's text. Omitted keys keep their defaults. Anything else
// that is not a valid board (unknown key, wrong type, impossible value) throws
// BoardError with a message that begins "board.json: " and names the key,
// e.g. `board.json: "flash.sector_bytes" must be a power of two, not 3000`.
BoardConfig ParseBoardConfig(std::string_view jsonText);

// Checks a config built in code by the same rules as the parser.
void ValidateBoardConfig(const BoardConfig& config);

// A board.json is a few kilobytes; no board comes near this. A larger file
// is refused before it is read.
inline constexpr std::uint64_t kMaxConfigFileBytes = std::uint64_t{1} << 20;

// Reads and parses a board.json file; a missing or unreadable file is a
// BoardError too, and so is one larger than kMaxConfigFileBytes.
BoardConfig LoadBoardConfig(const std::filesystem::path& file);

// The config as pretty JSON (every key written, but a later fault kind's
// empty list: FlashFaultKind::writtenWhenEmpty), ending in a newline.
std::string BoardConfigToJson(const BoardConfig& config);

// Writes BoardConfigToJson to `file`, replacing it atomically.
void SaveBoardConfig(const std::filesystem::path& file, const BoardConfig& config);

}  // namespace splash::board
