// Names compared without regard to case, the way the board's own file system
// and registry compare them: Unicode simple case folding, for every letter.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace splash::board {

// The character `c` stands for when case is not regarded: "É" and "é" give
// the same, "ſ" gives "s", the Kelvin sign "k". From the host's own Unicode
// case tables (os/CaseMapping.h: the C library's C.UTF-8 locale, Windows'
// invariant locale); without them, from A-Z alone.
char32_t FoldCase(char32_t c);

// Two UTF-8 texts that differ at most in case. A byte that is no part of a
// valid character matches only the same byte.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The bytes at the start of `text` that match all of `prefix` without regard
// to case (they may be more or fewer than the prefix's own: "\u212A" is three
// bytes, "k" one); none when `text` does not begin so.
std::optional<std::size_t> PrefixIgnoringCase(std::string_view text, std::string_view prefix);

}  // namespace splash::board
