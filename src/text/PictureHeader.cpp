#include "text/PictureHeader.h"

#include "text/CountText.h"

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
static_assert(kHeaderBytes == FileHead{}.bytes.size());

bool BeginsWithBm(std::span<const std::uint8_t> header) {
    return header.size() >= 2 && header[0] == 'B' && header[1] == 'M';
}

}  // namespace

std::uint32_t BmpField32(std::span<const std::uint8_t> header, std::size_t at) {
    return std::uint32_t{header[at]} | std::uint32_t{header[at + 1]} << 8 |
           std::uint32_t{header[at + 2]} << 16 | std::uint32_t{header[at + 3]} << 24;
}

std::optional<std::uint32_t> BmpDeclaredSize(std::span<const std::uint8_t> header) {
    if (!BeginsWithBm(header) || header.size() < kSizeOffset + 4) return std::nullopt;
    return BmpField32(header, kSizeOffset);
}

std::optional<BmpFacts> ReadBmpFacts(std::span<const std::uint8_t> header) {
    if (!BeginsWithBm(header) || header.size() < kHeaderBytes) return std::nullopt;
    BmpFacts facts;
    facts.width = static_cast<std::int32_t>(BmpField32(header, kWidthOffset));
    facts.height = static_cast<std::int32_t>(BmpField32(header, kHeightOffset));
    facts.bitsPerPixel = static_cast<std::uint16_t>(header[kBitCountOffset] | unsigned{header[kBitCountOffset + 1]} << 8);
    return facts;
}

std::optional<std::string> WhyNotAnEightBitBmp(std::span<const std::uint8_t> header,
                                               std::uint64_t fileSize) {
    if (!BeginsWithBm(header)) return "its header does not begin with \"BM\"";
    const std::optional<BmpFacts> facts = ReadBmpFacts(header);
    if (!facts) return "it is too short for a BMP header (" + CountText(fileSize, "byte", "bytes") + ")";
    if (facts->bitsPerPixel != 8) {
        return "its header gives " + CountText(facts->bitsPerPixel, "bit", "bits") + " a pixel, not 8";
    }
    const std::uint32_t declared = *BmpDeclaredSize(header);
    if (declared > fileSize) {
        return "its header gives a size of " + CountText(declared, "byte", "bytes") + ", but the file holds " +
               std::to_string(fileSize);
    }
    return std::nullopt;
}

std::uint64_t BytesAfterThePicture(std::span<const std::uint8_t> header, std::uint64_t fileSize) {
    if (!ReadBmpFacts(header)) return 0;
    const std::uint32_t declared = *BmpDeclaredSize(header);
    return declared < fileSize ? fileSize - declared : 0;
}

std::string BytesAfterThePictureText(std::uint64_t bytes) {
    return CountText(bytes, "byte", "bytes") + (bytes == 1 ? " after the picture is" : " after the picture are") +
           " stored but not shown";
}

std::optional<FileHead> ReadFileHead(os::HostFile& file) {
    std::error_code error;
    const std::optional<std::uint64_t> size = file.Size(error);
    if (!size) return std::nullopt;
    FileHead head;
    head.size = *size;
    while (head.got < head.bytes.size()) {
        const std::size_t n = file.Read(std::span(head.bytes).subspan(head.got), error);
        if (error) return std::nullopt;
        if (n == 0) break;
        head.got += n;
    }
    return head;
}

}  // namespace splash::text
