// A flash as the request decoder sees it: its geometry and the three things
// it does by block and sector. The flash requests of both routes are read in
// one place (FlashServer), which calls this; the simulated NAND is one back
// end, the test doubles' scripted flashes are others.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "system/protocol/FlashRecords.h"

namespace splash::target {

class FlashBackEnd {
public:
    // The geometry, as a GET_INFO request delivers it.
    virtual FlashInfo GetInfo() const = 0;

    // The block's status word, or none when the request is not served.
    virtual std::optional<std::uint32_t> BlockStatus(std::uint32_t block) const = 0;

    // False when the erase is not served.
    virtual bool EraseBlock(std::uint32_t block) = 0;

    // Programs `count` sectors from `firstSector` on. `data` holds
    // count x NbBytePerSector bytes, or is a null span when the request
    // carries the sector information alone; `sectorInfo` holds count x 8
    // bytes. False when the write is not served.
    virtual bool WriteSectors(std::uint32_t firstSector, std::uint32_t count,
                              std::span<const std::uint8_t> data,
                              std::span<const std::uint8_t> sectorInfo) = 0;

protected:
    // Back ends are owned by their concrete type, never deleted through this one.
    FlashBackEnd() = default;
    FlashBackEnd(const FlashBackEnd&) = default;
    FlashBackEnd& operator=(const FlashBackEnd&) = default;
    ~FlashBackEnd() = default;
};

}  // namespace splash::target
