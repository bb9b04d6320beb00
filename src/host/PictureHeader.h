// Whether a picture's header is that of an 8-bit BMP, which is what the boot
// loader shows. The system writes any file as it is; this only warns.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "board/HostFile.h"

namespace splash::host {

// Why a file of `fileSize` bytes that begins with `header` (its first bytes,
// up to 30) is not an 8-bit BMP: "its header does not begin with \"BM\"",
// "its header gives 24 bits a pixel, not 8", ... None when it is one.
std::optional<std::string> WhyNotAnEightBitBmp(std::span<const std::uint8_t> header,
                                               std::uint64_t fileSize);

// The same for a file just opened, read from its start; none when it cannot be read.
std::optional<std::string> WhyFileIsNotAnEightBitBmp(board::HostFile& file);

}  // namespace splash::host
