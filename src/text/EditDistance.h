// How far apart two words are, for suggesting the one a person meant.
#pragma once

#include <cstddef>
#include <string_view>

namespace splash::text {

// Insertions, deletions, substitutions and swaps of two neighbours that turn
// `a` into `b`, each part of the text changed at most once (optimal string
// alignment). Bytes are compared as they are.
std::size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace splash::text
