#include "targets/TargetAddressSpace.h"

#include <algorithm>
#include <cstdint>

namespace splash::targets {

namespace {

// Addresses stay below this; the rest of the space is never handed out.
constexpr std::uint64_t kAddressLimit = 0xF0000000u;
// An unmapped page between two mappings, so that an address one past the end
// of a buffer never names the next one.
constexpr std::uint64_t kGuardBytes = 0x1000;

constexpr std::uint64_t RoundUpToPage(std::uint64_t value) {
    return (value + kGuardBytes - 1) & ~(kGuardBytes - 1);
}

}  // namespace

TargetAddress TargetAddressSpace::Map(const void* buffer, std::size_t bytes) {
    if (buffer == nullptr) return 0;
    if (mappings_.empty()) next_ = kFirstAddress;  // each request starts from the same place
    const std::uint64_t base = next_;
    if (bytes > kAddressLimit - base) return 0;
    const std::uint64_t end = RoundUpToPage(base + bytes) + kGuardBytes;
    mappings_.push_back({static_cast<TargetAddress>(base), bytes,
                         static_cast<std::byte*>(const_cast<void*>(buffer))});
    next_ = static_cast<TargetAddress>(std::min(end, kAddressLimit));
    return static_cast<TargetAddress>(base);
}

void TargetAddressSpace::Unmap(TargetAddress address) {
    const auto found = std::find_if(mappings_.begin(), mappings_.end(),
                                    [address](const Mapping& m) { return m.base == address; });
    if (found != mappings_.end()) mappings_.erase(found);
}

std::byte* TargetAddressSpace::Resolve(TargetAddress address, std::size_t bytes) const {
    if (address == 0) return nullptr;
    for (const Mapping& m : mappings_) {
        if (address < m.base) continue;
        const std::uint64_t offset = address - m.base;
        if (offset > m.bytes || bytes > m.bytes - offset) continue;
        if (offset == m.bytes && bytes != 0) continue;
        return m.host + offset;
    }
    return nullptr;
}

}  // namespace splash::targets
