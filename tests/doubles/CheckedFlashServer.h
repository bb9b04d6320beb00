// The flash server as test doubles use it: the answers are the server's own,
// but the sender is held to stricter rules than the flash layer needs, and
// each rule it breaks is told to `fault` (a test notes it, a fuzzer stops):
//   - every request the server refuses as it reads it (an unknown code or
//     opcode, an address that names no buffer of the bytes needed, a sector
//     that begins no block, a buffer too small);
//   - room for an answer other than its exact size (a GET_INFO size word
//     other than 16, a driver output other than 16 or 4 bytes);
//   - a status word that was not cleared before the request;
//   - an input buffer to the driver's GET_INFO, an output buffer to an
//     erase, a write or any kernel request;
//   - an erase or write past the flash's last block.
#pragma once

#include <functional>
#include <string>

#include "targets/FlashServer.h"

namespace splash::board {

class CheckedFlashServer {
public:
    using FaultSink = std::function<void(std::string)>;

    CheckedFlashServer(targets::FlashServer& server, FaultSink fault);

    // As FlashServer's, with the checks.
    targets::FlashReply Kernel(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize);
    targets::FlashReply Driver(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize);

    // Reads and checks a request without serving it, for a double that
    // answers some requests itself (a failure it was scripted to give) but
    // holds those to the rules too. FlashServer::Answer serves the result.
    targets::DecodedRequest CheckKernel(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize);
    targets::DecodedRequest CheckDriver(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize);

    targets::FlashServer& server() { return server_; }

private:
    void Check(const targets::DecodedRequest& decoded);
    void Fault(const targets::FlashOperation& operation, const std::string& what);

    targets::FlashServer& server_;
    FaultSink fault_;
};

}  // namespace splash::board
