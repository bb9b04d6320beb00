// Whether a picture's header is that of an 8-bit BMP, which is what the boot
// loader shows. The system writes any file as it is; this only warns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "os/HostFile.h"

namespace splash::text {

// One command, with tools Debian has (package netpbm), that turns a picture of
// any kind into what the boot loader shows: an 8-bit BMP with a palette,
// uncompressed. (ImageMagick's convert writes a picture of few colours with
// 1 or 4 bits a pixel, and run-length encodes 8 bits unless told not to.)
inline constexpr std::string_view kMakeEightBitBmp = "anytopnm IN | pnmquant 256 | ppmtobmp -bpp 8 > OUT.bmp";

// What a BMP's header says of its picture (the BITMAPINFOHEADER's fields).
struct BmpFacts {
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative when the rows run top down
    std::uint16_t bitsPerPixel = 0;
};

// The facts from a file's first bytes (up to 30); none when they do not begin
// with "BM" or are too few to hold them.
std::optional<BmpFacts> ReadBmpFacts(std::span<const std::uint8_t> header);

// The file size a BMP declares, which is as far as the boot loader reads: the
// 32-bit little-endian value at offset 2 after "BM". None when the bytes do
// not begin with "BM" or are too few.
std::optional<std::uint32_t> BmpDeclaredSize(std::span<const std::uint8_t> header);

// The 32-bit little-endian field of a BMP header at byte `at`, for the
// fields only a decoder of the pixels needs. `header` holds at least at + 4 bytes.
std::uint32_t BmpField32(std::span<const std::uint8_t> header, std::size_t at);

// Why a file of `fileSize` bytes that begins with `header` (its first bytes,
// up to 30) is not an 8-bit BMP: "its header does not begin with \"BM\"",
// "its header gives 24 bits a pixel, not 8", ... None when it is one, bytes
// after the picture or not.
std::optional<std::string> WhyNotAnEightBitBmp(std::span<const std::uint8_t> header,
                                               std::uint64_t fileSize);

// How many bytes of a file of `fileSize` bytes lie past the picture its
// header gives the size of: the system writes them with it, and the boot
// loader, which reads as far as the header says, never shows them. 0 when
// none do or the header gives no size.
std::uint64_t BytesAfterThePicture(std::span<const std::uint8_t> header, std::uint64_t fileSize);

// "12 bytes after the picture are stored but not shown".
std::string BytesAfterThePictureText(std::uint64_t bytes);

// A file's first bytes (up to 30), enough for the facts above, and its size.
struct FileHead {
    std::array<std::uint8_t, 30> bytes{};
    std::size_t got = 0;
    std::uint64_t size = 0;

    std::span<const std::uint8_t> header() const { return std::span(bytes).first(got); }
};

// The head of a file just opened, read from its start; none when it cannot be read.
std::optional<FileHead> ReadFileHead(os::HostFile& file);

}  // namespace splash::text
