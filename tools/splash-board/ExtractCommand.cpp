#include "ExtractCommand.h"

#include <iostream>
#include <memory>

#include "BoardAccess.h"
#include "OutputFile.h"
#include "PictureFacts.h"
#include "SplashReader.h"
#include "text/EscapedInput.h"

namespace splash::tool {

namespace {

int RunExtract(const GlobalOptions& global, const std::string& out) {
    const OpenBoard board(LocateBoard(global), board::NandImage::Access::ReadOnly);
    SplashLocation splash;
    try {
        splash = LocateSplash(board.flash());
    } catch (const SplashError& error) {
        std::cerr << "splash-board: extract: " << text::Escaped(error.what()) << std::endl;
        return kExitDiffers;
    }

    WriteOutputFile(out, [&board, &splash](std::ostream& file) {
        ForEachSplashPiece(board.flash(), splash, [&file](const SplashPiece& piece) {
            file.write(reinterpret_cast<const char*>(piece.picture.data()),
                       static_cast<std::streamsize>(piece.picture.size()));
        });
    });
    std::cout << "extracted " << CountText(splash.length, "byte", "bytes") << " from "
              << CountText(splash.blocks.size(), "block", "blocks") << " (" << BlockRunsText(splash.blocks) << ") to "
              << out << "\n";
    return kExitSuccess;
}

}  // namespace

Command AddExtractCommand(CommandLine& root, const GlobalOptions& global) {
    return FileCommand(
        root, "extract",
        "Read the splash picture back as the boot loader does (the start block mapped past bad "
        "blocks, the length from the BMP header, bad blocks stepped over) and write it to OUT. "
        "Exits 1 when the splash area holds no picture.",
        "OUT", "the file to write the picture to",
        [&global](const std::string& out) { return RunExtract(global, out); });
}

}  // namespace splash::tool
