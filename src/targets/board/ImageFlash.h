// The simulated board's flash: the image file board.json names in the board
// directory, under the image's own lock while the board is held, served by
// SimulatedNand with the board's fault lists.
#pragma once

#include <filesystem>
#include <optional>

#include "targets/board/BoardFlash.h"
#include "targets/board/SimulatedNand.h"

namespace splash::board {

class ImageFlash final : public BoardFlash {
public:
    // Host errors on the image are told to `notice`: the flash layer's answer
    // to a failed request carries no reason, the host's is worth telling.
    ImageFlash(std::filesystem::path dir, NoticeCallback notice);

    // Opens the image under its lock (OpenLockedImage), so that a board whose
    // image another board shares waits for it too.
    void Hold(const BoardConfig& config, const NoticeCallback& onBusy, const KeepWaiting& keepWaiting) override;
    void Check(const BoardConfig& config) override;
    // The image is not kept open: on Windows an open file cannot be replaced,
    // and a board made anew meanwhile (create --force) replaces its image.
    void Release() override;
    bool StillTheBoards() override;
    bool Gone() const override;

    FlashInfo GetInfo() const override;
    std::optional<std::uint32_t> BlockStatus(std::uint32_t block) const override;
    bool EraseBlock(std::uint32_t block) override;
    bool WriteSectors(std::uint32_t firstSector, std::uint32_t count, std::span<const std::uint8_t> data,
                      std::span<const std::uint8_t> sectorInfo) override;
    std::optional<std::vector<std::uint8_t>> ReadBlockData(std::uint32_t block) const override;
    std::optional<SectorInfo> ReadSectorInfo(std::uint32_t block, std::uint32_t sector) const override;

private:
    // The flash opened on `image`, its image's host errors told.
    void Take(NandImage image, const BoardConfig& config);

    std::filesystem::path dir_;
    NoticeCallback notice_;
    // Declared first so that the image is closed before its lock goes.
    std::optional<BoardLock> imageLock_;
    // None before the first Hold or Check; after a Release, the chip of the
    // last hold with its image closed, serving nothing.
    std::optional<SimulatedNand> nand_;
};

}  // namespace splash::board
