#include "board/FlashServer.h"

#include <cstring>
#include <limits>

#include "flash/IoControlCodes.h"

namespace splash::board {

namespace {

constexpr FlashReply Refused(DWORD error) { return FlashReply{false, error, 0}; }
constexpr FlashReply Served(DWORD bytesReturned = 0) { return FlashReply{true, NO_ERROR, bytesReturned}; }

std::uint32_t LoadWord(const void* from) {
    std::uint32_t word = 0;
    std::memcpy(&word, from, sizeof word);
    return word;
}

void StoreWord(void* to, std::uint32_t word) { std::memcpy(to, &word, sizeof word); }

}  // namespace

FlashServer::FlashServer(SimulatedNand& nand, const TargetAddressSpace& addresses)
    : nand_(nand), addresses_(addresses) {}

bool FlashServer::BlockOfFirstSector(std::uint32_t sector, std::uint32_t& block) const {
    const std::uint32_t perBlock = nand_.geometry().sectors_per_block;
    if (sector % perBlock != 0) return false;
    block = sector / perBlock;
    return true;
}

FlashReply FlashServer::Kernel(DWORD code, const void* in, DWORD inSize, void*, DWORD) {
    if (code != IOCTL_HAL_NAND_REQUEST) return Refused(ERROR_INVALID_PARAMETER);
    if (in == nullptr || inSize != sizeof(FlashRequest)) return Refused(ERROR_INVALID_PARAMETER);
    FlashRequest request{};
    std::memcpy(&request, in, sizeof request);
    return KernelRequest(request);
}

FlashReply FlashServer::KernelRequest(const FlashRequest& request) {
    switch (request.Opcode) {
        case FLASH_OP_GET_INFO: {
            std::byte* info = addresses_.Resolve(request.DataBuffer, sizeof(FlashInfo));
            std::byte* size = addresses_.Resolve(request.AuxBuffer, sizeof(std::uint32_t));
            if (info == nullptr || size == nullptr) return Refused(ERROR_INVALID_PARAMETER);
            if (LoadWord(size) < sizeof(FlashInfo)) return Refused(ERROR_INVALID_PARAMETER);
            const FlashInfo geometry = nand_.Info();
            std::memcpy(info, &geometry, sizeof geometry);
            return Served();
        }
        case FLASH_OP_GET_BLOCK_STATUS: {
            std::uint32_t block = 0;
            if (!BlockOfFirstSector(request.SectorAddr, block)) return Refused(ERROR_INVALID_PARAMETER);
            std::byte* word = addresses_.Resolve(request.DataBuffer, sizeof(std::uint32_t));
            if (word == nullptr) return Refused(ERROR_INVALID_PARAMETER);
            return Status(block, word);
        }
        case FLASH_OP_ERASE_BLOCK: {
            std::uint32_t block = 0;
            if (!BlockOfFirstSector(request.SectorAddr, block)) return Refused(ERROR_INVALID_PARAMETER);
            return Erase(block);
        }
        case FLASH_OP_WRITE_SECTOR:
            return Write(request);
        default:
            return Refused(ERROR_INVALID_PARAMETER);
    }
}

FlashReply FlashServer::Driver(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize) {
    switch (code) {
        case IOCTL_NAND_GET_INFO: {
            if (out == nullptr || outSize < sizeof(FlashInfo)) return Refused(ERROR_INVALID_PARAMETER);
            const FlashInfo geometry = nand_.Info();
            std::memcpy(out, &geometry, sizeof geometry);
            return Served(sizeof geometry);
        }
        case IOCTL_NAND_GET_BLOCK_STATUS: {
            if (in == nullptr || inSize != sizeof(std::uint32_t)) return Refused(ERROR_INVALID_PARAMETER);
            if (out == nullptr || outSize < sizeof(std::uint32_t)) return Refused(ERROR_INVALID_PARAMETER);
            FlashReply reply = Status(LoadWord(in), static_cast<std::byte*>(out));
            if (reply.served) reply.bytesReturned = sizeof(std::uint32_t);
            return reply;
        }
        case IOCTL_NAND_ERASE_BLOCK:
            if (in == nullptr || inSize != sizeof(std::uint32_t)) return Refused(ERROR_INVALID_PARAMETER);
            return Erase(LoadWord(in));
        case IOCTL_NAND_WRITE_SECTOR: {
            if (in == nullptr || inSize != sizeof(FlashRequest)) return Refused(ERROR_INVALID_PARAMETER);
            FlashRequest request{};
            std::memcpy(&request, in, sizeof request);
            if (request.Opcode != FLASH_OP_WRITE_SECTOR) return Refused(ERROR_INVALID_PARAMETER);
            return Write(request);
        }
        default:
            return Refused(ERROR_INVALID_PARAMETER);
    }
}

FlashReply FlashServer::Status(std::uint32_t block, std::byte* statusWord) {
    if (block >= nand_.geometry().blocks) return Refused(ERROR_INVALID_PARAMETER);
    const std::optional<std::uint32_t> status = nand_.BlockStatus(block);
    if (!status) return Refused(ERROR_READ_FAULT);
    StoreWord(statusWord, *status);
    return Served();
}

FlashReply FlashServer::Erase(std::uint32_t block) {
    if (block >= nand_.geometry().blocks) return Refused(ERROR_INVALID_PARAMETER);
    if (beforeChange_) beforeChange_();
    return nand_.EraseBlock(block) ? Served() : Refused(ERROR_GEN_FAILURE);
}

FlashReply FlashServer::Write(const FlashRequest& request) {
    const FlashGeometry& g = nand_.geometry();
    const std::uint64_t dataBytes = std::uint64_t{request.NbSector} * g.sector_bytes;
    const std::uint64_t infoBytes = std::uint64_t{request.NbSector} * sizeof(SectorInfo);
    if (std::uint64_t{request.SectorAddr} + request.NbSector > g.TotalSectors()) {
        return Refused(ERROR_INVALID_PARAMETER);
    }
    // On a 32-bit host a product past the address space must not wrap into a size that resolves.
    constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::size_t>::max();
    if (dataBytes > kMaxBytes || infoBytes > kMaxBytes) return Refused(ERROR_INVALID_PARAMETER);

    std::span<const std::uint8_t> data;
    if (request.DataBuffer != 0) {
        const std::byte* bytes = addresses_.Resolve(request.DataBuffer, static_cast<std::size_t>(dataBytes));
        if (bytes == nullptr) return Refused(ERROR_INVALID_PARAMETER);
        data = {reinterpret_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(dataBytes)};
    }
    const std::byte* info = addresses_.Resolve(request.AuxBuffer, static_cast<std::size_t>(infoBytes));
    if (info == nullptr) return Refused(ERROR_INVALID_PARAMETER);
    const std::span<const std::uint8_t> sectorInfo{reinterpret_cast<const std::uint8_t*>(info),
                                                   static_cast<std::size_t>(infoBytes)};

    if (beforeChange_) beforeChange_();
    if (!nand_.WriteSectors(request.SectorAddr, request.NbSector, data, sectorInfo)) {
        return Refused(ERROR_WRITE_FAULT);
    }
    return Served();
}

}  // namespace splash::board
