#include "SplashReader.h"

#include <string>

#include "BmpFile.h"
#include "text/CountText.h"
#include "text/PictureHeader.h"

namespace splash::tool {

namespace {

std::string Bytes(std::uint64_t count) { return text::CountText(count, "byte", "bytes"); }

}  // namespace

std::optional<std::uint32_t> SplashStartBlock(const RawFlash& flash) {
    return MapLogicalBlock(flash.ReservedBadBlocks(), flash.LogicalSplashStart());
}

SplashLocation LocateSplash(const RawFlash& flash) {
    const BadBlockTable& bad = flash.ReservedBadBlocks();
    SplashLocation splash;
    splash.logicalStart = flash.LogicalSplashStart();
    const std::optional<std::uint32_t> start = MapLogicalBlock(bad, splash.logicalStart);
    if (!start) {
        if (bad.empty()) {
            throw SplashError("a block of " + Bytes(flash.DataBlockBytes()) +
                              " is larger than the reserved region: there is no splash area");
        }
        throw SplashError("no good block for the splash start: logical block " +
                          std::to_string(splash.logicalStart) + " maps past the reserved region's " +
                          text::CountText(bad.size(), "block", "blocks"));
    }
    splash.startBlock = *start;
    const std::string where = "block " + std::to_string(splash.startBlock) + " (where logical block " +
                              std::to_string(splash.logicalStart) + " maps to)";

    splash.first = flash.Read(splash.startBlock);
    const std::optional<std::uint32_t> declared = text::BmpDeclaredSize(splash.first.data);
    if (!declared) {
        // A board no picture was written to yet, or an update cut short: the
        // header block erased, its header not yet written, and the pieces
        // after it written already unless the picture had no more.
        const std::optional<std::uint32_t> next = NextGoodBlock(bad, splash.startBlock);
        if (flash.State(splash.startBlock) == BlockState::Erased &&
            (!next || flash.State(*next) == BlockState::Erased)) {
            throw SplashError(kSplashAreaErased, true);
        }
        throw SplashError("no picture: block " + std::to_string(splash.startBlock) + " does not start with BM");
    }
    splash.length = *declared;
    if (splash.length < kBmpHeaderBytes) {
        throw SplashError("the picture at " + where + " gives its size as " + Bytes(splash.length) +
                          ", less than the " + std::to_string(kBmpHeaderBytes) + "-byte BMP header");
    }
    const std::uint64_t room =
        std::uint64_t{GoodBlocksFrom(bad, splash.startBlock)} * flash.DataBlockBytes();
    if (splash.length > room) {
        throw SplashError("the picture at " + where + " gives its size as " + Bytes(splash.length) +
                          ", more than the " + Bytes(room) + " left in the reserved region from there");
    }

    const std::uint64_t count =
        (std::uint64_t{splash.length} + flash.DataBlockBytes() - 1) / flash.DataBlockBytes();
    std::uint32_t block = splash.startBlock;
    splash.blocks.push_back(block);
    while (splash.blocks.size() < count) {
        // The room check above guarantees the good blocks are there.
        block = *NextGoodBlock(bad, block);
        splash.blocks.push_back(block);
    }
    return splash;
}

void ForEachSplashPiece(const RawFlash& flash, const SplashLocation& splash,
                        const std::function<void(const SplashPiece&)>& visit) {
    std::uint64_t offset = 0;
    BlockContents read;
    for (const std::uint32_t block : splash.blocks) {
        if (block != splash.startBlock) read = flash.Read(block);
        const BlockContents& contents = block == splash.startBlock ? splash.first : read;
        const std::span<const std::uint8_t> data = contents.data;
        const std::uint64_t left = splash.length - offset;
        const std::size_t take = left < data.size() ? static_cast<std::size_t>(left) : data.size();
        visit(SplashPiece{block, offset, data.first(take), data, contents.sectorInfo});
        offset += take;
    }
}

}  // namespace splash::tool
