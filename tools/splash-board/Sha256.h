// SHA-256 (FIPS 180-4), for the digest info gives of the splash picture: a
// picture compared with a file elsewhere (sha256sum FILE) without reading it
// back first.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace splash::tool {

class Sha256 {
public:
    Sha256();
    // Takes the next bytes of the message; any number, at any call.
    void Add(std::span<const std::uint8_t> bytes);
    // The digest of everything added, as 64 lower-case hexadecimal digits.
    // Ends the message: nothing may be added after it.
    std::string HexDigest();

private:
    void Compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};  // the bytes of a block not yet whole
    std::size_t pendingBytes_ = 0;
    std::uint64_t messageBytes_ = 0;
};

// The digest of `bytes` alone.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace splash::tool
