// The flash a board's platform serves its flash requests from, with what the
// platform asks of it as it holds the board and lets go of it. The platform
// is given one (BoardPlatform::Open); ImageFlash, the image file board.json
// names served by SimulatedNand's rules, is the board's own.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "system/protocol/FlashRecords.h"
#include "targets/FlashBackEnd.h"
#include "targets/board/BoardConfig.h"
#include "targets/board/BoardLock.h"

namespace splash::board {

class BoardFlash : public targets::FlashBackEnd {
public:
    // Takes the flash `config` describes, as the board is held: read afresh,
    // since another program may have changed it meanwhile, and kept from
    // other programs until Release. One that another program holds is waited
    // for, telling `onBusy` as the wait begins and asking `keepWaiting`
    // between tries. Throws BoardError when it cannot; the flash is as it was then.
    virtual void Hold(const BoardConfig& config, const NoticeCallback& onBusy, const KeepWaiting& keepWaiting) = 0;
    // Reads the flash `config` describes as Hold does, without taking it from
    // other programs and without keeping it: for a board opened not held.
    // Throws as Hold does.
    virtual void Check(const BoardConfig& config) = 0;
    // Lets go of the flash: nothing is served until the next Hold.
    virtual void Release() = 0;

    // Asked before every request: whether the flash is still the board's.
    // When it is not, it is gone.
    virtual bool StillTheBoards() = 0;
    // Whether the host has failed the flash since it was last held, or it
    // stopped being the board's: it then serves no request until held afresh.
    virtual bool Gone() const = 0;

    // Read-backs for tests: none for a block out of range or a flash that
    // cannot be read. The data bytes of a block, sectors in order, spare left
    // out; the first 8 spare bytes of a sector (block-relative).
    virtual std::optional<std::vector<std::uint8_t>> ReadBlockData(std::uint32_t block) const = 0;
    virtual std::optional<SectorInfo> ReadSectorInfo(std::uint32_t block, std::uint32_t sector) const = 0;
};

}  // namespace splash::board
