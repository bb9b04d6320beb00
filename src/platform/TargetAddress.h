// Buffers named by 32-bit addresses in request records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace splash {

// An address in the board's 32-bit address space. Zero is the null address.
using TargetAddress = std::uint32_t;

class Platform;

// Maps a live buffer to a target address for as long as the object lives,
// so that a request record can name it. A null buffer maps to the null address.
class TargetMapping {
public:
    TargetMapping(Platform& platform, const void* buffer, std::size_t bytes);
    ~TargetMapping();
    TargetMapping(const TargetMapping&) = delete;
    TargetMapping& operator=(const TargetMapping&) = delete;

    TargetAddress address() const { return address_; }

private:
    Platform& platform_;
    TargetAddress address_;
};

}  // namespace splash
