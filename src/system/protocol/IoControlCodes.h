// The I/O control codes of the flash requests.
#pragma once

#include <cstdint>

namespace splash {

inline constexpr std::uint32_t METHOD_BUFFERED = 0;
inline constexpr std::uint32_t FILE_ANY_ACCESS = 0;
inline constexpr std::uint32_t FILE_DEVICE_DISK = 0x7;
inline constexpr std::uint32_t FILE_DEVICE_HAL = 0x101;

// Device type in bits 16 to 31, access in 14 and 15, function in 2 to 13,
// method in 0 and 1.
constexpr std::uint32_t CTL_CODE(std::uint32_t deviceType, std::uint32_t function,
                                 std::uint32_t method, std::uint32_t access) {
    return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

// To the board's OEM adaptation layer, through KernelIoControl; carries a FlashRequest.
inline constexpr std::uint32_t IOCTL_HAL_NAND_REQUEST = 0x01013E80;
// To the NAND flash driver, through DeviceIoControl.
inline constexpr std::uint32_t IOCTL_NAND_GET_INFO = 0x71FD0;
inline constexpr std::uint32_t IOCTL_NAND_GET_BLOCK_STATUS = 0x71FD4;
inline constexpr std::uint32_t IOCTL_NAND_ERASE_BLOCK = 0x71FDC;
inline constexpr std::uint32_t IOCTL_NAND_WRITE_SECTOR = 0x71FE0;

static_assert(IOCTL_HAL_NAND_REQUEST == CTL_CODE(FILE_DEVICE_HAL, 4000, METHOD_BUFFERED, FILE_ANY_ACCESS));
static_assert(IOCTL_NAND_GET_INFO == CTL_CODE(FILE_DEVICE_DISK, 2036, METHOD_BUFFERED, FILE_ANY_ACCESS));
static_assert(IOCTL_NAND_GET_BLOCK_STATUS == CTL_CODE(FILE_DEVICE_DISK, 2037, METHOD_BUFFERED, FILE_ANY_ACCESS));
static_assert(IOCTL_NAND_ERASE_BLOCK == CTL_CODE(FILE_DEVICE_DISK, 2039, METHOD_BUFFERED, FILE_ANY_ACCESS));
static_assert(IOCTL_NAND_WRITE_SECTOR == CTL_CODE(FILE_DEVICE_DISK, 2040, METHOD_BUFFERED, FILE_ANY_ACCESS));

}  // namespace splash
