#include "ShowCommand.h"

#include <iostream>

#include "BmpDecoding.h"
#include "BoardAccess.h"
#include "OutputFile.h"
#include "PictureFacts.h"
#include "PngOutput.h"
#include "SplashReader.h"
#include "text/EscapedInput.h"

namespace splash::tool {

namespace {

int Refuse(const std::string& why) {
    std::cerr << "splash-board: show: " << text::Escaped(why) << std::endl;
    return kExitDiffers;
}

int RunShow(const GlobalOptions& global, const std::string& out) {
    const OpenBoard board(LocateBoard(global), board::NandImage::Access::ReadOnly);
    SplashLocation splash;
    try {
        splash = LocateSplash(board.flash());
    } catch (const SplashError& error) {
        return Refuse(error.what());
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(splash.length);
    ForEachSplashPiece(board.flash(), splash, [&bytes](const SplashPiece& piece) {
        bytes.insert(bytes.end(), piece.picture.begin(), piece.picture.end());
    });
    RgbPicture screen;
    try {
        screen = DecodeBmp(bytes);
    } catch (const BmpNotShown& error) {
        return Refuse(std::string("the splash picture has ") + error.what());
    }

    WriteOutputFile(out, [&screen](std::ostream& file) { WritePng(file, screen); });
    std::cout << "wrote " << out << ": " << screen.size.width << "x" << screen.size.height
              << " pixels, the splash as the boot loader reads it from "
              << CountText(splash.blocks.size(), "block", "blocks") << " (" << BlockRunsText(splash.blocks) << ")\n";
    return kExitSuccess;
}

}  // namespace

Command AddShowCommand(CommandLine& root, const GlobalOptions& global) {
    return FileCommand(
        root, "show",
        "Write the screen at power-on as a PNG: the splash read back as the boot loader reads it (as extract "
        "does), its pixels decoded, pixel for pixel. Shows uncompressed BMPs of 1, 4, 8 (with their palette), "
        "24 and 32 bits a pixel. Exits 1 when the splash area holds no picture, or one it cannot show.",
        "OUT.png", "the PNG file to write",
        [&global](const std::string& out) { return RunShow(global, out); });
}

}  // namespace splash::tool
