/*
 * Turns one image file into an indexed BMP: the option texts are parsed, the input is read and
 * decoded, its pixels are laid on an opaque RGB screen, a palette is chosen for that screen and
 * the indexed pixels are written. AddPictureCommand only registers the options and returns a
 * handler; RunPicture does the work when the handler is called, so the options must be filled in
 * by then. The border count passes from the fitting step to ScreenPalette, and must belong to the
 * very screen passed with it.
 */
#include "PictureCommand.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "BmpFile.h"
#include "InputFile.h"
#include "OutputFile.h"
#include "Palette.h"
#include "PictureDecoding.h"
#include "PictureFitting.h"
#include "PictureOptions.h"

namespace splash::tool {

namespace {

struct PictureOptions {
    std::string in;
    std::string out;
    std::string size;  // empty: the picture's own
    std::string background = "black";
};

std::string SizeText(PictureSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The palette for a screen whose border (`borderPixels` of `background`
// around the picture) must keep its colour exactly: the picture's colours
// are chosen without the border's pixels, and the background joins them.
std::vector<Rgb> ScreenPalette(const RgbPicture& screen, std::uint64_t borderPixels, Rgb background) {
    std::vector<ColourCount> counts = CountColours(screen);
    // Without a border the background gets no reserved entry, and the picture has the whole
    // palette to itself.
    if (borderPixels == 0) return ChoosePalette(std::move(counts), kBmpPaletteEntries);
    // The search finds an entry whenever `borderPixels` is above zero, because the fitting filled
    // those pixels with exactly this background; a caller passing another colour would break that.
    const auto border = std::find_if(counts.begin(), counts.end(),
                                     [background](const ColourCount& count) { return count.colour == background; });
    // Subtracted rather than erased outright, since the picture may hold the background colour
    // too: with 76800 border pixels and 77000 counted, the remaining 200 still weigh in the
    // choice.
    border->pixels -= borderPixels;
    if (border->pixels == 0) counts.erase(border);
    // One entry is held back, so that adding the background gives at most 256 colours and each
    // index still fits in a byte.
    std::vector<Rgb> palette = ChoosePalette(std::move(counts), kBmpPaletteEntries - 1);
    // Added at the end, out of the colour order of the rest. Its place does not matter to the
    // border, whose pixels are at distance zero from this entry alone.
    if (std::find(palette.begin(), palette.end(), background) == palette.end()) palette.push_back(background);
    return palette;
}

int RunPicture(const PictureOptions& options) {
    // Both options are parsed before the input is read, so a mistyped colour or size is refused
    // without any decoding.
    const Rgb background = ParseColour(options.background, "--background");
    const std::optional<PictureSize> screenSize =
        options.size.empty() ? std::nullopt : std::optional(ParsePictureSize(options.size));

    const std::vector<std::uint8_t> file = ReadInputFile(options.in);
    RgbaPicture photo;
    try {
        photo = DecodePicture(file);
    } catch (const PictureDecodeError& error) {
        // The decoder words its messages to follow "is", giving for example "photo.jpg is not a
        // PNG, JPEG, GIF or BMP picture".
        throw UsageError(options.in + " is " + error.what());
    }

    RgbPicture screen;
    std::uint64_t borderPixels = 0;
    std::string fitted;
    if (screenSize) {
        const Placement placement = PlaceInside(photo.size, *screenSize);
        screen = FittedOnScreen(photo, *screenSize, placement, background);
        borderPixels = placement.BorderPixels(*screenSize);
        fitted = " (" + SizeText(photo.size) + " fitted as " + SizeText(placement.size) +
                 (borderPixels > 0 ? ", the rest " + options.background : std::string()) + ")";
    } else {
        // Only a picture kept at its own size needs this check; a size given by option has already
        // been held to the same limit by ParsePictureSize.
        if (photo.size.width > kMaxSampleSide || photo.size.height > kMaxSampleSide) {
            throw UsageError(options.in + " is " + SizeText(photo.size) + " pixels, more than " +
                             std::to_string(kMaxSampleSide) + " a side: give --size WxH to fit it inside");
        }
        screen = OnBackground(photo, background);
    }
    // The decoded pixels are dropped before the palette work. Nothing below may use `photo`; its
    // size is already in `fitted`.
    photo = {};

    const std::vector<Rgb> palette = ScreenPalette(screen, borderPixels, background);
    const std::vector<std::uint8_t> indices = MapToPalette(screen, palette);
    WriteOutputFile(options.out, [&](std::ostream& out) { WriteIndexedBmp(out, screen.size, palette, indices); });
    std::cout << "wrote " << options.out << ": " << SizeText(screen.size) << ", 8 bits a pixel, "
              << palette.size() << (palette.size() == 1 ? " colour, " : " colours, ")
              << BmpFileBytes(screen.size.width, screen.size.height) << " bytes" << fitted << "\n";
    return kExitSuccess;
}

}  // namespace

Command AddPictureCommand(CommandLine& root, const GlobalOptions&) {
    auto options = std::make_shared<PictureOptions>();
    Subcommand command = root.Add(
        "picture",
        "Make the picture the board shows from a PNG, JPEG, GIF or BMP: an 8-bit BMP with a palette of the "
        "256 colours that stand closest to it, uncompressed, rows bottom up, at the picture's own size or "
        "fitted inside --size with its aspect kept. Transparency is laid on the background colour, which "
        "also fills the rest of the size. Needs no board.",
        BoardUse::NoBoard);
    command.Option("IN", options->in, "the picture to read").Required();
    command.Option("OUT", options->out, "the BMP to write").Required();
    command.Option("--size", options->size, "fit the picture inside this size, the screen's, in pixels")
        .TypeName("WxH");
    command.Option("--background", options->background,
                   std::string("the colour under transparency and around a fitted picture: #rrggbb or ") +
                       kColourNames)
        .TypeName("COLOUR")
        .ShowDefault();
    // The command on a line of its own, so that it can be copied whole.
    command.Footer("A photo made into the picture of an 800x480 screen:\n"
                   "splash-board picture photo.jpg logo.bmp --size 800x480");
    // The handler's copy of the shared pointer keeps the options alive after this function
    // returns.
    return {command, [options] { return RunPicture(*options); }};
}

}  // namespace splash::tool
