// Buffers named by 32-bit addresses in request records.
#pragma once

#include <cstdint>

namespace splash {

// An address in the board's 32-bit address space. Zero is the null address.
using TargetAddress = std::uint32_t;

}  // namespace splash
