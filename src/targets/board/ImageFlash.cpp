#include "targets/board/ImageFlash.h"

#include "targets/board/BoardLocation.h"
#include "targets/board/LockedImage.h"

namespace splash::board {

ImageFlash::ImageFlash(std::filesystem::path dir, NoticeCallback notice)
    : dir_(std::move(dir)), notice_(std::move(notice)) {}

void ImageFlash::Take(NandImage image, const BoardConfig& config) {
    image.ReportIoErrorsTo(notice_);
    nand_.emplace(std::move(image), config.faults);
}

void ImageFlash::Hold(const BoardConfig& config, const NoticeCallback& onBusy, const KeepWaiting& keepWaiting) {
    LockedImage locked = OpenLockedImage(dir_, config, NandImage::Access::ReadWrite, onBusy, keepWaiting);
    Take(std::move(locked.image), config);
    imageLock_.emplace(std::move(locked.lock));
}

void ImageFlash::Check(const BoardConfig& config) {
    Take(NandImage::Open(BoardImageFile(dir_, config), config.flash, NandImage::Access::ReadWrite), config);
    nand_->CloseImage();
}

void ImageFlash::Release() {
    if (nand_) nand_->CloseImage();
    imageLock_.reset();
}

bool ImageFlash::StillTheBoards() { return nand_ && nand_->ImageStillTheBoards(); }

bool ImageFlash::Gone() const { return nand_ && nand_->gone(); }

// The platform serves requests only while the board is held, and a held board has its chip.
FlashInfo ImageFlash::GetInfo() const { return nand_->GetInfo(); }

std::optional<std::uint32_t> ImageFlash::BlockStatus(std::uint32_t block) const { return nand_->BlockStatus(block); }

bool ImageFlash::EraseBlock(std::uint32_t block) { return nand_->EraseBlock(block); }

bool ImageFlash::WriteSectors(std::uint32_t firstSector, std::uint32_t count, std::span<const std::uint8_t> data,
                              std::span<const std::uint8_t> sectorInfo) {
    return nand_->WriteSectors(firstSector, count, data, sectorInfo);
}

std::optional<std::vector<std::uint8_t>> ImageFlash::ReadBlockData(std::uint32_t block) const {
    if (!nand_) return std::nullopt;
    return nand_->ReadBlockData(block);
}

std::optional<SectorInfo> ImageFlash::ReadSectorInfo(std::uint32_t block, std::uint32_t sector) const {
    if (!nand_) return std::nullopt;
    return nand_->ReadSectorInfo(block, sector);
}

}  // namespace splash::board
