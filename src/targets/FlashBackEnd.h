// A flash as the request decoder sees it: its geometry and the three things
// it does by block and sector. The flash requests of both routes are read in
// one place (FlashServer), which calls this; the simulated NAND is one back
// end, the test doubles' scripted flashes are others.
//
// Where another back end goes: a board's platform is given its flash as a
// board::BoardFlash (targets/board/BoardFlash.h: this interface, with the hold
// the platform takes and lets go of), through BoardPlatform::Open; the
// board's own is board::ImageFlash, its image file served by SimulatedNand.
// A real device is a BoardFlash of its own, in a folder of its own below
// targets/ (targets/<device>/), passed to Open in place of the image. A chip
// with other rules (other page order, other status words) is a flash beside
// SimulatedNand that an ImageFlash-like holder serves, asking FlashFaults
// before each request as SimulatedNand does, so that the board's fault lists
// keep working on it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "system/protocol/FlashRecords.h"

namespace splash::targets {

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

    // A board's platform owns its back end through this interface.
    virtual ~FlashBackEnd() = default;

protected:
    FlashBackEnd() = default;
    FlashBackEnd(const FlashBackEnd&) = default;
    FlashBackEnd& operator=(const FlashBackEnd&) = default;
};

}  // namespace splash::targets
