/*
 * Gathers what can be said of the stored picture and words it for people. FindPicture turns a
 * failed search into data instead of an exception, so callers look at `location` before they use
 * the header or ask for the digest, which needs a found location.
 */
#include "PictureFacts.h"

#include <cstdlib>

#include "Sha256.h"

namespace splash::tool {

PictureFacts FindPicture(const RawFlash& flash) {
    PictureFacts facts;
    try {
        facts.location = LocateSplash(flash);
    } catch (const SplashError& error) {
        // On this path `location` stays empty and `header` keeps its defaults.
        facts.whyNone = error.what();
        facts.erased = error.erased();
        return facts;
    }
    // The picture is at least a whole BMP header long, and its start block holds
    // the header whole, so the facts are always there to read.
    if (const auto header = text::ReadBmpFacts(facts.location->first.data)) facts.header = *header;
    return facts;
}

std::string HeaderText(const text::BmpFacts& header) {
    // A negative height marks rows stored top down. It is widened before abs because the most
    // negative 32-bit value has no positive counterpart in 32 bits.
    std::string text = std::to_string(header.width) + "x" + std::to_string(std::abs(std::int64_t{header.height})) +
                       " pixels";
    if (header.height < 0) text += " stored top down";
    text += ", " + CountText(header.bitsPerPixel, "bit", "bits") + " a pixel";
    if (header.bitsPerPixel != 8) text += " (not an 8-bit BMP: the boot loader may not show it)";
    return text;
}

std::string BlockRunsText(const std::vector<std::uint32_t>& blocks) {
    std::string text;
    // Each turn takes one run of consecutive numbers and moves past it: 16, 17, 19, 20, 21 gives
    // "16, 17, 19 to 21". An empty list gives an empty text.
    for (std::size_t first = 0; first < blocks.size();) {
        std::size_t last = first;
        while (last + 1 < blocks.size() && blocks[last + 1] == blocks[last] + 1) ++last;
        if (!text.empty()) text += ", ";
        if (last - first >= 2) {
            text += std::to_string(blocks[first]) + " to " + std::to_string(blocks[last]);
        } else {
            text += std::to_string(blocks[first]);
            if (last > first) text += ", " + std::to_string(blocks[last]);
        }
        first = last + 1;
    }
    return text;
}

std::string PictureSha256(const RawFlash& flash, const SplashLocation& splash) {
    Sha256 hash;
    // The pieces are hashed as they come, without joining the picture in memory; the digest
    // depends on their order.
    ForEachSplashPiece(flash, splash, [&hash](const SplashPiece& piece) { hash.Add(piece.picture); });
    return hash.HexDigest();
}

}  // namespace splash::tool
