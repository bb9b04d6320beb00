#include "MapCommand.h"

#include <iostream>

#include "BlockMap.h"
#include "BoardAccess.h"
#include "SplashReader.h"
#include "board/HostFile.h"

namespace splash::tool {

namespace {

int RunMap(const GlobalOptions& global) {
    const OpenBoard board(LocateBoard(global), board::NandImage::Access::ReadOnly);
    const RawFlash& flash = board.flash();
    const std::uint32_t count = flash.ReservedBlockCount();
    if (count == 0) {
        std::cout << "the reserved region holds no whole block of " << flash.DataBlockBytes() << " bytes\n";
        return kExitSuccess;
    }

    MapMarks marks;
    std::string splashLine;
    marks.splashStart = SplashStartBlock(flash);
    try {
        const SplashLocation splash = LocateSplash(flash);
        marks.pictureBlocks = splash.blocks;
        splashLine = "picture: " + std::to_string(splash.length) + " bytes in " +
                     std::to_string(splash.blocks.size()) + " blocks, " +
                     std::to_string(splash.blocks.front()) + " to " +
                     std::to_string(splash.blocks.back()) + "\n";
    } catch (const SplashError& error) {
        splashLine = std::string("picture: none: ") + error.what() + "\n";
    }

    std::cout << "reserved region of " << board::PathText(board.dir()) << ": blocks 0 to " << count - 1 << " of "
              << flash.DataBlockBytes() << " bytes, " << kMapBlocksPerRow << " a row\n"
              << DrawBlockGrid(ReservedBlockStates(flash), marks) << MapLegend()
              << "splash start: logical block " << flash.LogicalSplashStart() << " -> "
              << (marks.splashStart ? "block " + std::to_string(*marks.splashStart)
                                    : std::string("no good block"))
              << "\n"
              << splashLine;
    return kExitSuccess;
}

}  // namespace

Command AddMapCommand(CommandLine& root, const GlobalOptions& global) {
    return PlainCommand(root, "map",
                        "Draw the reserved region as a grid of blocks, one character per block, with the "
                        "splash start and the picture's blocks marked.",
                        [&global] { return RunMap(global); });
}

}  // namespace splash::tool
