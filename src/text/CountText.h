// A count as a person reads it, with its noun in the singular for one: the
// programs' own text never says "1 blocks".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace splash::text {

// "1 block", "4 blocks", "0 blocks".
inline std::string CountText(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace splash::text
