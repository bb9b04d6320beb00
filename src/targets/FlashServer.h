// The two flash routes of a board: the kernel's IOCTL_HAL_NAND_REQUEST and
// the NAND driver's device I/O controls. The requests of both are read here,
// and only here; what they ask of the flash goes to a FlashBackEnd (the
// simulated NAND on a board, a scripted flash in a test double).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "targets/FlashBackEnd.h"
#include "system/protocol/FlashRecords.h"
#include "system/platform/PlatformTypes.h"
#include "targets/TargetAddressSpace.h"

namespace splash::targets {

// What a request came to: served or not, the error code for GetLastError
// when not, and the bytes placed in the output buffer.
struct FlashReply {
    bool served = false;
    DWORD error = NO_ERROR;
    DWORD bytesReturned = 0;
};

enum class FlashRoute { Kernel, Driver };

// One request as it was read: what it asks of the flash, with every buffer
// it names resolved for exactly the bytes it needs.
struct FlashOperation {
    enum class Kind { GetInfo, GetBlockStatus, EraseBlock, WriteSectors };

    FlashRoute route = FlashRoute::Kernel;
    Kind kind = Kind::GetInfo;
    std::uint32_t block = 0;        // GetBlockStatus, EraseBlock
    std::uint32_t firstSector = 0;  // WriteSectors
    std::uint32_t sectorCount = 0;  // WriteSectors
    // GetInfo and GetBlockStatus: where the answer goes (16 bytes of
    // FlashInfo, a 4-byte status word), and the room the sender says it gave
    // (the kernel's GET_INFO size word; the driver's output size).
    std::byte* answer = nullptr;
    std::uint32_t answerRoom = 0;
    // WriteSectors: the data (a null span when the request carries none) and
    // the 8 bytes of sector information per sector.
    std::span<const std::uint8_t> data;
    std::span<const std::uint8_t> sectorInfo;
};

// The request's name as its route spells it: GET_INFO, ... for the kernel's
// opcodes, IOCTL_NAND_GET_INFO, ... for the driver's codes.
const char* RequestName(FlashRoute route, FlashOperation::Kind kind);

// A request refused as it was read, before it reached the flash, and what
// was wrong with it. It fails with ERROR_INVALID_PARAMETER.
struct FlashRefusal {
    std::string why;
};

using DecodedRequest = std::variant<FlashOperation, FlashRefusal>;

// The buffers that request records name by target address are reached
// through `addresses`, resolved for exactly the bytes each request needs
// before any byte moves; an address that does not resolve, like a buffer of
// the wrong size or an unknown code, fails the request with
// ERROR_INVALID_PARAMETER and changes nothing. A request the flash itself
// refuses fails with ERROR_READ_FAULT (status), ERROR_GEN_FAILURE (erase) or
// ERROR_WRITE_FAULT (write); a block out of range with ERROR_INVALID_PARAMETER.
class FlashServer {
public:
    FlashServer(FlashBackEnd& flash, const TargetAddressSpace& addresses);

    // KernelIoControl(IOCTL_HAL_NAND_REQUEST, FlashRequest, 20, ...).
    FlashReply Kernel(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize);

    // DeviceIoControl on the NAND driver: IOCTL_NAND_GET_INFO (16 bytes out),
    // IOCTL_NAND_GET_BLOCK_STATUS (block in, status out, 4 bytes each),
    // IOCTL_NAND_ERASE_BLOCK (block in) and IOCTL_NAND_WRITE_SECTOR (a
    // FlashRequest with Opcode 2 in).
    FlashReply Driver(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize);

    // The two steps each route takes, for a checking wrapper that looks
    // between them: reading the request, then answering it.
    DecodedRequest DecodeKernel(DWORD code, const void* in, DWORD inSize) const;
    DecodedRequest DecodeDriver(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize) const;
    FlashReply Answer(const DecodedRequest& decoded);

    // The record a kernel call carries, or none when it is no NAND request.
    static std::optional<FlashRequest> KernelRecord(DWORD code, const void* in, DWORD inSize);

    const FlashBackEnd& flash() const { return flash_; }

    // Called before every erase or write that reaches the flash.
    void CallBeforeChanges(std::function<void()> hook) { beforeChange_ = std::move(hook); }

private:
    DecodedRequest DecodeRecord(const FlashRequest& request) const;
    DecodedRequest DecodeWrite(FlashRoute route, const FlashRequest& request) const;
    FlashReply Serve(const FlashOperation& operation);
    // The block whose first sector `sector` is, or none for a sector inside a block.
    bool BlockOfFirstSector(std::uint32_t sector, std::uint32_t& block) const;

    FlashBackEnd& flash_;
    const TargetAddressSpace& addresses_;
    std::function<void()> beforeChange_;
};

}  // namespace splash::targets
