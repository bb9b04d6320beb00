// The records that pass between the system and the flash layer, byte for byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "system/platform/TargetAddress.h"

namespace splash {

static_assert(std::endian::native == std::endian::little,
              "the records are laid out in the board's little-endian byte order");

// The flash geometry.
struct FlashInfo {
    std::uint32_t FlashType;
    std::uint32_t NbBlock;
    std::uint32_t NbBytePerBlock;
    std::uint16_t NbSectorPerBlock;
    std::uint16_t NbBytePerSector;
};
static_assert(sizeof(FlashInfo) == 16);
static_assert(offsetof(FlashInfo, NbBlock) == 4);
static_assert(offsetof(FlashInfo, NbBytePerBlock) == 8);
static_assert(offsetof(FlashInfo, NbSectorPerBlock) == 12);
static_assert(offsetof(FlashInfo, NbBytePerSector) == 14);

// The spare-area information of one sector. The flag bits of OemReserved are
// in force when clear.
struct SectorInfo {
    std::uint32_t Reserved1;
    std::uint8_t OemReserved;
    std::uint8_t BadBlock;
    std::uint16_t Reserved2;
};
static_assert(sizeof(SectorInfo) == 8);
static_assert(offsetof(SectorInfo, OemReserved) == 4);
static_assert(offsetof(SectorInfo, BadBlock) == 5);
static_assert(offsetof(SectorInfo, Reserved2) == 6);

inline constexpr std::uint8_t OEM_FLAG_RESERVED = 0x01;
inline constexpr std::uint8_t OEM_FLAG_READONLY = 0x02;

// The block status word. BLOCK_STATUS_BAD is the one value the system gives a
// meaning to, and the test is equality of the whole word, never a bit test.
// The flash layer reports the flag bits of a good block's first sector beside it.
inline constexpr std::uint32_t BLOCK_STATUS_BAD = 2;
inline constexpr std::uint32_t BLOCK_STATUS_READONLY = 4;  // OEM_FLAG_READONLY clear
inline constexpr std::uint32_t BLOCK_STATUS_RESERVED = 8;  // OEM_FLAG_RESERVED clear

// A request to the flash layer: five 32-bit words. The buffers are named by
// target addresses, through which the receiver reads and writes them.
struct FlashRequest {
    std::uint32_t Opcode;
    std::uint32_t SectorAddr;
    std::uint32_t NbSector;
    TargetAddress DataBuffer;
    TargetAddress AuxBuffer;
};
static_assert(sizeof(FlashRequest) == 20);
static_assert(offsetof(FlashRequest, SectorAddr) == 4);
static_assert(offsetof(FlashRequest, NbSector) == 8);
static_assert(offsetof(FlashRequest, DataBuffer) == 12);
static_assert(offsetof(FlashRequest, AuxBuffer) == 16);

inline constexpr std::uint32_t FLASH_OP_WRITE_SECTOR = 2;
inline constexpr std::uint32_t FLASH_OP_ERASE_BLOCK = 3;
inline constexpr std::uint32_t FLASH_OP_GET_INFO = 4;
inline constexpr std::uint32_t FLASH_OP_GET_BLOCK_STATUS = 5;

}  // namespace splash
