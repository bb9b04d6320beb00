// The two flash routes of a board: the kernel's IOCTL_HAL_NAND_REQUEST and
// the NAND driver's device I/O controls, both answered from one SimulatedNand.
#pragma once

#include <cstdint>
#include <functional>

#include "board/SimulatedNand.h"
#include "platform/PlatformTypes.h"
#include "platform/TargetAddressSpace.h"

namespace splash::board {

// What a request came to: served or not, the error code for GetLastError
// when not, and the bytes placed in the output buffer.
struct FlashReply {
    bool served = false;
    DWORD error = NO_ERROR;
    DWORD bytesReturned = 0;
};

// The buffers that request records name by target address are reached
// through `addresses`, resolved for exactly the bytes each request needs
// before any byte moves; an address that does not resolve, like a buffer of
// the wrong size or an unknown code, fails the request with
// ERROR_INVALID_PARAMETER and changes nothing. A request the flash itself
// refuses fails with ERROR_READ_FAULT (status), ERROR_GEN_FAILURE (erase) or
// ERROR_WRITE_FAULT (write); a block out of range with ERROR_INVALID_PARAMETER.
class FlashServer {
public:
    FlashServer(SimulatedNand& nand, const TargetAddressSpace& addresses);

    // KernelIoControl(IOCTL_HAL_NAND_REQUEST, FlashRequest, 20, ...).
    FlashReply Kernel(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize);

    // DeviceIoControl on the NAND driver: IOCTL_NAND_GET_INFO (16 bytes out),
    // IOCTL_NAND_GET_BLOCK_STATUS (block in, status out, 4 bytes each),
    // IOCTL_NAND_ERASE_BLOCK (block in) and IOCTL_NAND_WRITE_SECTOR (a
    // FlashRequest with Opcode 2 in).
    FlashReply Driver(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize);

    // Called before every erase or write that reaches the flash.
    void CallBeforeChanges(std::function<void()> hook) { beforeChange_ = std::move(hook); }

private:
    FlashReply KernelRequest(const FlashRequest& request);
    FlashReply Status(std::uint32_t block, std::byte* statusWord);
    FlashReply Erase(std::uint32_t block);
    FlashReply Write(const FlashRequest& request);
    // The block whose first sector `sector` is, or none for a sector inside a block.
    bool BlockOfFirstSector(std::uint32_t sector, std::uint32_t& block) const;

    SimulatedNand& nand_;
    const TargetAddressSpace& addresses_;
    std::function<void()> beforeChange_;
};

}  // namespace splash::board
