#include "CheckedFlashServer.h"

#include <cstring>

namespace splash::board {

namespace {

using Kind = targets::FlashOperation::Kind;

// The exact room an answer takes.
std::uint32_t AnswerBytes(Kind kind) { return kind == Kind::GetInfo ? sizeof(FlashInfo) : sizeof(std::uint32_t); }

}  // namespace

CheckedFlashServer::CheckedFlashServer(targets::FlashServer& server, FaultSink fault)
    : server_(server), fault_(std::move(fault)) {}

targets::FlashReply CheckedFlashServer::Kernel(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize) {
    return server_.Answer(CheckKernel(code, in, inSize, out, outSize));
}

targets::FlashReply CheckedFlashServer::Driver(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize) {
    return server_.Answer(CheckDriver(code, in, inSize, out, outSize));
}

targets::DecodedRequest CheckedFlashServer::CheckKernel(DWORD code, const void* in, DWORD inSize, void* out,
                                               DWORD outSize) {
    if (out != nullptr || outSize != 0) fault_("KernelIoControl: an output buffer, which no NAND request fills");
    targets::DecodedRequest decoded = server_.DecodeKernel(code, in, inSize);
    Check(decoded);
    return decoded;
}

targets::DecodedRequest CheckedFlashServer::CheckDriver(DWORD code, const void* in, DWORD inSize, void* out,
                                               DWORD outSize) {
    targets::DecodedRequest decoded = server_.DecodeDriver(code, in, inSize, out, outSize);
    if (const auto* operation = std::get_if<targets::FlashOperation>(&decoded)) {
        if (operation->kind == Kind::GetInfo && (in != nullptr || inSize != 0)) Fault(*operation, "an input buffer");
        const bool changes = operation->kind == Kind::EraseBlock || operation->kind == Kind::WriteSectors;
        if (changes && (out != nullptr || outSize != 0)) Fault(*operation, "an output buffer");
    }
    Check(decoded);
    return decoded;
}

void CheckedFlashServer::Fault(const targets::FlashOperation& operation, const std::string& what) {
    fault_(targets::RequestName(operation.route, operation.kind) + (": " + what));
}

void CheckedFlashServer::Check(const targets::DecodedRequest& decoded) {
    if (const auto* refusal = std::get_if<targets::FlashRefusal>(&decoded)) {
        fault_(refusal->why);
        return;
    }
    const targets::FlashOperation& operation = std::get<targets::FlashOperation>(decoded);
    const FlashInfo geometry = server_.flash().GetInfo();
    switch (operation.kind) {
        case Kind::GetBlockStatus: {
            std::uint32_t before = 0;
            std::memcpy(&before, operation.answer, sizeof before);
            if (before != 0) Fault(operation, "the status word held " + std::to_string(before));
            [[fallthrough]];
        }
        case Kind::GetInfo:
            if (operation.answerRoom != AnswerBytes(operation.kind)) {
                Fault(operation, "room for " + std::to_string(operation.answerRoom) + " bytes, not " +
                                     std::to_string(AnswerBytes(operation.kind)));
            }
            break;
        case Kind::EraseBlock:
            if (operation.block >= geometry.NbBlock) {
                Fault(operation, "block " + std::to_string(operation.block) + " is past the flash's last block");
            }
            break;
        case Kind::WriteSectors:
            if (std::uint64_t{operation.firstSector} + operation.sectorCount >
                std::uint64_t{geometry.NbBlock} * geometry.NbSectorPerBlock) {
                Fault(operation, "sectors from " + std::to_string(operation.firstSector) +
                                     " run past the flash's last block");
            }
            break;
    }
}

}  // namespace splash::board
