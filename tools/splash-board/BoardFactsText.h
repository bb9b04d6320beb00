// Board facts as short text for the subcommands' output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "targets/board/BoardConfig.h"

namespace splash::tool {

// "2048 blocks of 64 sectors of 2048 + 64 spare bytes, flash type 2"
std::string GeometryText(const board::FlashGeometry& geometry);

// "3, 10, 17", or "none".
std::string BlockListText(const std::vector<std::uint32_t>& blocks);

// "131072 (0x20000)"
std::string NumberWithHex(std::uint64_t value);

}  // namespace splash::tool
