#include "targets/FlashServer.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "system/protocol/IoControlCodes.h"

namespace splash::targets {

namespace {

using Kind = FlashOperation::Kind;

constexpr FlashReply Refused(DWORD error) { return FlashReply{false, error, 0}; }
constexpr FlashReply Served(DWORD bytesReturned = 0) { return FlashReply{true, NO_ERROR, bytesReturned}; }

std::uint32_t LoadWord(const void* from) {
    std::uint32_t word = 0;
    std::memcpy(&word, from, sizeof word);
    return word;
}

void StoreWord(void* to, std::uint32_t word) { std::memcpy(to, &word, sizeof word); }

std::string Hex(std::uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

std::string Named(const FlashOperation& operation, const std::string& what) {
    return RequestName(operation.route, operation.kind) + (": " + what);
}

FlashRefusal Unresolved(const FlashOperation& operation, const char* buffer, TargetAddress address,
                        std::size_t bytes) {
    return {RequestName(operation.route, operation.kind) + std::string(" ") + buffer + ": address " +
            (address == 0 ? "0" : Hex(address)) + " does not name " + std::to_string(bytes) + " mapped bytes"};
}

}  // namespace

const char* RequestName(FlashRoute route, FlashOperation::Kind kind) {
    const bool kernel = route == FlashRoute::Kernel;
    switch (kind) {
        case Kind::GetInfo: return kernel ? "GET_INFO" : "IOCTL_NAND_GET_INFO";
        case Kind::GetBlockStatus: return kernel ? "GET_BLOCK_STATUS" : "IOCTL_NAND_GET_BLOCK_STATUS";
        case Kind::EraseBlock: return kernel ? "ERASE_BLOCK" : "IOCTL_NAND_ERASE_BLOCK";
        case Kind::WriteSectors: return kernel ? "WRITE_SECTOR" : "IOCTL_NAND_WRITE_SECTOR";
    }
    return "?";
}

FlashServer::FlashServer(FlashBackEnd& flash, const TargetAddressSpace& addresses)
    : flash_(flash), addresses_(addresses) {}

FlashReply FlashServer::Kernel(DWORD code, const void* in, DWORD inSize, void*, DWORD) {
    return Answer(DecodeKernel(code, in, inSize));
}

FlashReply FlashServer::Driver(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize) {
    return Answer(DecodeDriver(code, in, inSize, out, outSize));
}

FlashReply FlashServer::Answer(const DecodedRequest& decoded) {
    if (const auto* operation = std::get_if<FlashOperation>(&decoded)) return Serve(*operation);
    return Refused(ERROR_INVALID_PARAMETER);
}

bool FlashServer::BlockOfFirstSector(std::uint32_t sector, std::uint32_t& block) const {
    const std::uint32_t perBlock = flash_.GetInfo().NbSectorPerBlock;
    // A flash without sectors has no block a sector could begin.
    if (perBlock == 0 || sector % perBlock != 0) return false;
    block = sector / perBlock;
    return true;
}

// ---- reading the requests ----

std::optional<FlashRequest> FlashServer::KernelRecord(DWORD code, const void* in, DWORD inSize) {
    if (code != IOCTL_HAL_NAND_REQUEST || in == nullptr || inSize != sizeof(FlashRequest)) return std::nullopt;
    FlashRequest request{};
    std::memcpy(&request, in, sizeof request);
    return request;
}

DecodedRequest FlashServer::DecodeKernel(DWORD code, const void* in, DWORD inSize) const {
    const std::optional<FlashRequest> request = KernelRecord(code, in, inSize);
    if (!request) return FlashRefusal{"KernelIoControl: not a NAND request"};
    return DecodeRecord(*request);
}

DecodedRequest FlashServer::DecodeRecord(const FlashRequest& request) const {
    FlashOperation operation;
    switch (request.Opcode) {
        case FLASH_OP_GET_INFO: {
            operation.kind = Kind::GetInfo;
            operation.answer = addresses_.Resolve(request.DataBuffer, sizeof(FlashInfo));
            if (operation.answer == nullptr) {
                return Unresolved(operation, "DataBuffer", request.DataBuffer, sizeof(FlashInfo));
            }
            const std::byte* size = addresses_.Resolve(request.AuxBuffer, sizeof(std::uint32_t));
            if (size == nullptr) return Unresolved(operation, "AuxBuffer", request.AuxBuffer, sizeof(std::uint32_t));
            operation.answerRoom = LoadWord(size);
            if (operation.answerRoom < sizeof(FlashInfo)) {
                return FlashRefusal{Named(operation, "AuxBuffer holds " + std::to_string(operation.answerRoom) +
                                                         ", less than 16")};
            }
            return operation;
        }
        case FLASH_OP_GET_BLOCK_STATUS:
        case FLASH_OP_ERASE_BLOCK: {
            operation.kind = request.Opcode == FLASH_OP_ERASE_BLOCK ? Kind::EraseBlock : Kind::GetBlockStatus;
            if (!BlockOfFirstSector(request.SectorAddr, operation.block)) {
                return FlashRefusal{Named(operation, "sector " + std::to_string(request.SectorAddr) + " begins no block")};
            }
            if (operation.kind == Kind::EraseBlock) return operation;
            operation.answer = addresses_.Resolve(request.DataBuffer, sizeof(std::uint32_t));
            if (operation.answer == nullptr) {
                return Unresolved(operation, "DataBuffer", request.DataBuffer, sizeof(std::uint32_t));
            }
            operation.answerRoom = sizeof(std::uint32_t);
            return operation;
        }
        case FLASH_OP_WRITE_SECTOR:
            return DecodeWrite(FlashRoute::Kernel, request);
        default:
            return FlashRefusal{"KernelIoControl: unknown opcode " + std::to_string(request.Opcode)};
    }
}

DecodedRequest FlashServer::DecodeDriver(DWORD code, const void* in, DWORD inSize, void* out,
                                         DWORD outSize) const {
    FlashOperation operation;
    operation.route = FlashRoute::Driver;
    const bool blockIn = in != nullptr && inSize == sizeof(std::uint32_t);
    const auto wrongBuffers = [&operation] { return FlashRefusal{Named(operation, "wrong buffers")}; };
    switch (code) {
        case IOCTL_NAND_GET_INFO:
            operation.kind = Kind::GetInfo;
            if (out == nullptr || outSize < sizeof(FlashInfo)) return wrongBuffers();
            operation.answer = static_cast<std::byte*>(out);
            operation.answerRoom = outSize;
            return operation;
        case IOCTL_NAND_GET_BLOCK_STATUS:
            operation.kind = Kind::GetBlockStatus;
            if (!blockIn || out == nullptr || outSize < sizeof(std::uint32_t)) return wrongBuffers();
            operation.block = LoadWord(in);
            operation.answer = static_cast<std::byte*>(out);
            operation.answerRoom = outSize;
            return operation;
        case IOCTL_NAND_ERASE_BLOCK:
            operation.kind = Kind::EraseBlock;
            if (!blockIn) return wrongBuffers();
            operation.block = LoadWord(in);
            return operation;
        case IOCTL_NAND_WRITE_SECTOR: {
            operation.kind = Kind::WriteSectors;
            if (in == nullptr || inSize != sizeof(FlashRequest)) return wrongBuffers();
            FlashRequest request{};
            std::memcpy(&request, in, sizeof request);
            if (request.Opcode != FLASH_OP_WRITE_SECTOR) {
                return FlashRefusal{Named(operation, "opcode " + std::to_string(request.Opcode))};
            }
            return DecodeWrite(FlashRoute::Driver, request);
        }
        default:
            return FlashRefusal{"DeviceIoControl: unknown I/O control code " + Hex(code)};
    }
}

DecodedRequest FlashServer::DecodeWrite(FlashRoute route, const FlashRequest& request) const {
    FlashOperation operation;
    operation.route = route;
    operation.kind = Kind::WriteSectors;
    operation.firstSector = request.SectorAddr;
    operation.sectorCount = request.NbSector;
    const std::uint64_t dataBytes = std::uint64_t{request.NbSector} * flash_.GetInfo().NbBytePerSector;
    const std::uint64_t infoBytes = std::uint64_t{request.NbSector} * sizeof(SectorInfo);
    // On a 32-bit host a product past the address space must not wrap into a size that resolves.
    constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::size_t>::max();
    if (dataBytes > kMaxBytes || infoBytes > kMaxBytes) {
        return FlashRefusal{Named(operation, std::to_string(request.NbSector) + " sectors do not fit in memory")};
    }
    if (request.DataBuffer != 0) {
        const std::byte* bytes = addresses_.Resolve(request.DataBuffer, static_cast<std::size_t>(dataBytes));
        if (bytes == nullptr) {
            return Unresolved(operation, "DataBuffer", request.DataBuffer, static_cast<std::size_t>(dataBytes));
        }
        operation.data = {reinterpret_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(dataBytes)};
    }
    const std::byte* info = addresses_.Resolve(request.AuxBuffer, static_cast<std::size_t>(infoBytes));
    if (info == nullptr) {
        return Unresolved(operation, "AuxBuffer", request.AuxBuffer, static_cast<std::size_t>(infoBytes));
    }
    operation.sectorInfo = {reinterpret_cast<const std::uint8_t*>(info), static_cast<std::size_t>(infoBytes)};
    return operation;
}

// ---- serving them ----

FlashReply FlashServer::Serve(const FlashOperation& operation) {
    const FlashInfo geometry = flash_.GetInfo();
    const bool driver = operation.route == FlashRoute::Driver;
    switch (operation.kind) {
        case Kind::GetInfo:
            std::memcpy(operation.answer, &geometry, sizeof geometry);
            return Served(driver ? sizeof geometry : 0);
        case Kind::GetBlockStatus: {
            if (operation.block >= geometry.NbBlock) return Refused(ERROR_INVALID_PARAMETER);
            const std::optional<std::uint32_t> status = flash_.BlockStatus(operation.block);
            if (!status) return Refused(ERROR_READ_FAULT);
            StoreWord(operation.answer, *status);
            return Served(driver ? sizeof(std::uint32_t) : 0);
        }
        case Kind::EraseBlock:
            if (operation.block >= geometry.NbBlock) return Refused(ERROR_INVALID_PARAMETER);
            if (beforeChange_) beforeChange_();
            return flash_.EraseBlock(operation.block) ? Served() : Refused(ERROR_GEN_FAILURE);
        case Kind::WriteSectors: {
            const std::uint64_t totalSectors = std::uint64_t{geometry.NbBlock} * geometry.NbSectorPerBlock;
            if (std::uint64_t{operation.firstSector} + operation.sectorCount > totalSectors) {
                return Refused(ERROR_INVALID_PARAMETER);
            }
            if (beforeChange_) beforeChange_();
            if (!flash_.WriteSectors(operation.firstSector, operation.sectorCount, operation.data,
                                     operation.sectorInfo)) {
                return Refused(ERROR_WRITE_FAULT);
            }
            return Served();
        }
    }
    return Refused(ERROR_INVALID_PARAMETER);
}

}  // namespace splash::targets
