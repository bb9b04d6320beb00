// The C run-time's wide-string routines, for UTF-16 text.
#pragma once

#include <cstddef>

namespace splash {

// Characters before the terminator.
std::size_t WideLength(const char16_t* text);

// Lower-cases A to Z in place, as the C locale does; every other unit stays.
char16_t* WideLower(char16_t* text);

// The first occurrence of `needle` in `text`, or null.
const char16_t* WideFind(const char16_t* text, const char16_t* needle);

// Whole strings equal, unit for unit, terminators included.
bool WideEqual(const char16_t* a, const char16_t* b);

}  // namespace splash
