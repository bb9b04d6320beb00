// 8-bit BMP files: the pictures the tool writes (the sample, and a picture
// made from another file). What a header says is read by text/PictureHeader.h.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "PicturePixels.h"

namespace splash::tool {

inline constexpr std::uint32_t kBmpFileHeaderBytes = 14;
inline constexpr std::uint32_t kBmpInfoHeaderBytes = 40;
// BITMAPFILEHEADER + BITMAPINFOHEADER: the least a BMP file can hold.
inline constexpr std::uint32_t kBmpHeaderBytes = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;
inline constexpr std::uint32_t kBmpPaletteEntries = 256;
inline constexpr std::uint32_t kBmpPixelDataOffset = kBmpHeaderBytes + kBmpPaletteEntries * 4;
// The sample's sides are kept where the whole file stays far below 4 GiB,
// which its 32-bit size field must be able to hold.
inline constexpr std::uint32_t kMaxSampleSide = 32768;

// Bytes of one pixel row of an 8-bit picture, padded to a multiple of 4.
std::uint32_t BmpRowStride(std::uint32_t width);

// The whole file size of an 8-bit picture with a full palette.
std::uint64_t BmpFileBytes(std::uint32_t width, std::uint32_t height);

// The 54 header bytes of an 8-bit, uncompressed, bottom-up picture with a
// 256-entry palette. Width and height are 1 .. kMaxSampleSide.
std::vector<std::uint8_t> BmpHeaders(std::uint32_t width, std::uint32_t height);

// The sample picture, written row by row so that no large picture is held in
// memory: a diagonal colour gradient inside a white border with a black inner
// line, crossed by two red diagonals. The same size always gives the same bytes.
void WriteSampleBmp(std::ostream& out, std::uint32_t width, std::uint32_t height);

// The same picture in memory, for small sizes.
std::vector<std::uint8_t> SampleBmp(std::uint32_t width, std::uint32_t height);

// A picture of palette indices, one byte a pixel and rows top down, as an
// 8-bit BMP laid out as the sample is: its palette's colours first, the
// entries after them black. The palette holds at most 256 colours.
void WriteIndexedBmp(std::ostream& out, PictureSize size, const std::vector<Rgb>& palette,
                     const std::vector<std::uint8_t>& indices);

}  // namespace splash::tool
