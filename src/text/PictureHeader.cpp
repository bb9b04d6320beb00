#include "text/PictureHeader.h"

#include <array>

namespace splash::text {

namespace {

// BITMAPFILEHEADER (14 bytes: "BM", the file's size, two reserved words, the
// pixels' offset), then BITMAPINFOHEADER: its own size, then the width, the
// height, the planes and the bit count.
constexpr std::size_t kSizeOffset = 2;
constexpr std::size_t kWidthOffset = 18;
constexpr std::size_t kHeightOffset = 22;
constexpr std::size_t kBitCountOffset = 28;
constexpr std::size_t kHeaderBytes = 30;

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

bool BeginsWithBm(std::span<const std::uint8_t> header) {
    return header.size() >= 2 && header[0] == 'B' && header[1] == 'M';
}

}  // namespace

std::optional<BmpFacts> ReadBmpFacts(std::span<const std::uint8_t> header) {
    if (!BeginsWithBm(header) || header.size() < kHeaderBytes) return std::nullopt;
    BmpFacts facts;
    facts.width = static_cast<std::int32_t>(Le32(header, kWidthOffset));
    facts.height = static_cast<std::int32_t>(Le32(header, kHeightOffset));
    facts.bitsPerPixel = static_cast<std::uint16_t>(header[kBitCountOffset] | unsigned{header[kBitCountOffset + 1]} << 8);
    return facts;
}

std::optional<std::string> WhyNotAnEightBitBmp(std::span<const std::uint8_t> header,
                                               std::uint64_t fileSize) {
    if (!BeginsWithBm(header)) return "its header does not begin with \"BM\"";
    const std::optional<BmpFacts> facts = ReadBmpFacts(header);
    if (!facts) return "it is too short for a BMP header (" + std::to_string(fileSize) + " bytes)";
    if (facts->bitsPerPixel != 8) {
        return "its header gives " + std::to_string(facts->bitsPerPixel) + " bits a pixel, not 8";
    }
    const std::uint32_t declared = Le32(header, kSizeOffset);
    if (declared != fileSize) {
        return "its header gives a size of " + std::to_string(declared) + " bytes, but the file holds " +
               std::to_string(fileSize);
    }
    return std::nullopt;
}

std::optional<std::string> WhyFileIsNotAnEightBitBmp(os::HostFile& file) {
    std::error_code error;
    const std::optional<std::uint64_t> size = file.Size(error);
    if (!size) return std::nullopt;
    std::array<std::uint8_t, kHeaderBytes> header{};
    std::size_t got = 0;
    while (got < header.size()) {
        const std::size_t n = file.Read(std::span(header).subspan(got), error);
        if (error) return std::nullopt;
        if (n == 0) break;
        got += n;
    }
    return WhyNotAnEightBitBmp(std::span(header).first(got), *size);
}

}  // namespace splash::text
