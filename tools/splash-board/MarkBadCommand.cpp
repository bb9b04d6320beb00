#include "MarkBadCommand.h"

#include <iostream>
#include <memory>

#include "BoardAccess.h"
#include "text/CountText.h"

namespace splash::tool {

namespace {

int RunBad(const GlobalOptions& global, const std::vector<std::uint32_t>& blocks) {
    OpenBoard board(LocateBoard(global), board::NandImage::Access::ReadWrite);
    RawFlash& flash = board.flash();
    // Every block is checked first, so that a mistyped number changes nothing.
    for (const std::uint32_t block : blocks) {
        if (!flash.Exists(block)) {
            throw UsageError("block " + std::to_string(block) + " is past the flash's " +
                             text::CountText(flash.BlockCount(), "block", "blocks"));
        }
    }
    for (const std::uint32_t block : blocks) {
        const bool already = flash.IsBad(block);
        flash.MarkBad(block);
        std::cout << "block " << block << (already ? " was bad already" : " marked bad") << "\n";
    }
    return kExitSuccess;
}

}  // namespace

Command AddMarkBadCommand(CommandLine& root, const GlobalOptions& global) {
    auto blocks = std::make_shared<std::vector<std::uint32_t>>();
    Subcommand command = root.Add(
        "bad",
        "Mark blocks bad, as a factory mark: the first sector's BadBlock spare byte is "
        "programmed to 0x00 (bits only cleared, as NAND does), under the board lock.");
    command.BlockList("BLOCK", *blocks, "the blocks to mark bad").Required();
    return {command, [&global, blocks] { return RunBad(global, *blocks); }};
}

}  // namespace splash::tool
