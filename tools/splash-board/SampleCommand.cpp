#include "SampleCommand.h"

#include <iostream>
#include <memory>

#include "BmpFile.h"
#include "OutputFile.h"
#include "PictureOptions.h"
#include "text/PictureHeader.h"

namespace splash::tool {

namespace {

struct SampleOptions {
    std::string out;
    std::string size = "640x480";
};

int RunSample(const SampleOptions& options) {
    const PictureSize size = ParsePictureSize(options.size);
    const std::uint32_t width = size.width, height = size.height;

    WriteOutputFile(options.out,
                    [width, height](std::ostream& file) { WriteSampleBmp(file, width, height); });
    std::cout << "wrote " << options.out << ": " << width << "x" << height << ", 8 bits a pixel, "
              << BmpFileBytes(width, height) << " bytes\n";
    return kExitSuccess;
}

}  // namespace

Command AddSampleCommand(CommandLine& root, const GlobalOptions&) {
    auto options = std::make_shared<SampleOptions>();
    Subcommand command = root.Add(
        "sample",
        "Write a test picture: an 8-bit BMP with a 256-colour palette, rows bottom up, showing a "
        "gradient in a white border crossed by two red diagonals. The same size always gives the "
        "same bytes. Needs no board.",
        BoardUse::NoBoard);
    command.Option("OUT", options->out, "the file to write").Required();
    command.Option("--size", options->size, "the picture's size in pixels")
        .TypeName("WxH")
        .ShowDefault();
    // The command on a line of its own, so that it can be copied whole.
    command.Footer("A picture of any other kind becomes an 8-bit BMP with a palette, which the boot loader "
                   "shows, with splash-board picture (see splash-board picture --help), or with netpbm:\n" +
                   std::string(text::kMakeEightBitBmp));
    return {command, [options] { return RunSample(*options); }};
}

}  // namespace splash::tool
