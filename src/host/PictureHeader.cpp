#include "host/PictureHeader.h"

#include <array>

namespace splash::host {

namespace {

// BITMAPFILEHEADER (14 bytes: "BM", the file's size, two reserved words, the
// pixels' offset), then BITMAPINFOHEADER, whose bit count is at offset 28.
constexpr std::size_t kSizeOffset = 2;
constexpr std::size_t kBitCountOffset = 28;
constexpr std::size_t kHeaderBytes = 30;

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

}  // namespace

std::optional<std::string> WhyNotAnEightBitBmp(std::span<const std::uint8_t> header,
                                               std::uint64_t fileSize) {
    if (header.size() < 2 || header[0] != 'B' || header[1] != 'M') {
        return "its header does not begin with \"BM\"";
    }
    if (header.size() < kHeaderBytes) {
        return "it is too short for a BMP header (" + std::to_string(fileSize) + " bytes)";
    }
    const unsigned bits = header[kBitCountOffset] | unsigned{header[kBitCountOffset + 1]} << 8;
    if (bits != 8) return "its header gives " + std::to_string(bits) + " bits a pixel, not 8";
    const std::uint32_t declared = Le32(header, kSizeOffset);
    if (declared != fileSize) {
        return "its header gives a size of " + std::to_string(declared) + " bytes, but the file holds " +
               std::to_string(fileSize);
    }
    return std::nullopt;
}

std::optional<std::string> WhyFileIsNotAnEightBitBmp(board::HostFile& file) {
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

}  // namespace splash::host
