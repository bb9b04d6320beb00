// The host's side of target addresses: which live buffer each one names.
#pragma once

#include <cstddef>
#include <vector>

#include "system/platform/TargetAddress.h"

namespace splash::targets {

// Hands out 32-bit addresses for host buffers and resolves them again, so that
// a simulated flash layer can reach the sender's memory through a request
// record without ever reading past the buffer that was mapped.
class TargetAddressSpace {
public:
    // Zero when the buffer cannot be mapped (no room left in the address space).
    TargetAddress Map(const void* buffer, std::size_t bytes);
    void Unmap(TargetAddress address);

    // The host bytes behind [address, address + bytes), or null unless the
    // whole range lies inside one live mapping.
    std::byte* Resolve(TargetAddress address, std::size_t bytes) const;

    std::size_t LiveMappings() const { return mappings_.size(); }

    // The first address handed out while nothing else is mapped.
    static constexpr TargetAddress kFirstAddress = 0x10000000u;

private:
    struct Mapping {
        TargetAddress base;
        std::size_t bytes;
        std::byte* host;
    };
    std::vector<Mapping> mappings_;
    TargetAddress next_ = kFirstAddress;
};

}  // namespace splash::targets
