#include "MapCommand.h"

#include <iostream>
#include <memory>

#include "BlockMap.h"
#include "BoardAccess.h"
#include "JsonOutput.h"
#include "PictureFacts.h"
#include "SplashReader.h"
#include "os/HostFile.h"

namespace splash::tool {

namespace {

// Each block's state by name, as a script reads it.
const char* StateName(BlockState state) {
    switch (state) {
        case BlockState::Bad:
            return "bad";
        case BlockState::ReservedReadOnly:
            return "reserved_read_only";
        case BlockState::Erased:
            return "erased";
        case BlockState::Other:
            return "other";
        case BlockState::Missing:
            return "missing";
    }
    return "other";
}

void PrintMapJson(const OpenBoard& board) {
    const RawFlash& flash = board.flash();
    Json states = Json::array();
    for (const BlockState state : ReservedBlockStates(flash)) states.push_back(StateName(state));
    PrintJson({{"board", os::PathText(board.dir())},
               {"block_bytes", flash.DataBlockBytes()},
               {"reserved_blocks", flash.ReservedBlockCount()},
               {"blocks", states},
               {"splash_start", SplashStartJson(flash)},
               {"picture", PictureJson(FindPicture(flash))}});
}

int RunMap(const GlobalOptions& global, bool json) {
    const OpenBoard board(LocateBoard(global), board::NandImage::Access::ReadOnly);
    const RawFlash& flash = board.flash();
    if (json) {
        PrintMapJson(board);
        return kExitSuccess;
    }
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
        splashLine = "picture: " + CountText(splash.length, "byte", "bytes") + " in " +
                     CountText(splash.blocks.size(), "block", "blocks") + " (" + BlockRunsText(splash.blocks) + ")\n";
    } catch (const SplashError& error) {
        splashLine = std::string("picture: none: ") + error.what() + "\n";
    }

    std::cout << "reserved region of " << os::PathText(board.dir()) << ": blocks 0 to " << count - 1 << " of "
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
    auto json = std::make_shared<bool>(false);
    Subcommand command = root.Add("map",
                                  "Draw the reserved region as a grid of blocks, one character per block, with "
                                  "the splash start and the picture's blocks marked.");
    command.Flag("--json", *json, kJsonFlagHelp);
    return {command, [&global, json] { return RunMap(global, *json); }};
}

}  // namespace splash::tool
