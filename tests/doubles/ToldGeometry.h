// A flash that is nothing but the geometry the system is told of, for a
// double that reads the system's requests by it (which sector begins a
// block, how many bytes a write carries) while a board under it serves them.
// It serves nothing itself but that geometry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "system/protocol/FlashRecords.h"
#include "targets/FlashBackEnd.h"

namespace splash::testing {

class ToldGeometry final : public targets::FlashBackEnd {
public:
    // `geometry` is the double's own, read as it stands at each request.
    explicit ToldGeometry(const FlashInfo& geometry) : geometry_(geometry) {}

    FlashInfo GetInfo() const override { return geometry_; }
    std::optional<std::uint32_t> BlockStatus(std::uint32_t) const override { return std::nullopt; }
    bool EraseBlock(std::uint32_t) override { return false; }
    bool WriteSectors(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>,
                      std::span<const std::uint8_t>) override {
        return false;
    }

private:
    const FlashInfo& geometry_;
};

}  // namespace splash::testing
