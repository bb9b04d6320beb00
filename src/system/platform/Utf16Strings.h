// The C run-time's wide-string routines, for UTF-16 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace splash {

// Characters before the terminator.
std::size_t WideLength(const char16_t* text);

// Lower-cases A to Z in place, as the C locale does; every other unit stays.
char16_t* WideLower(char16_t* text);
// UTF-8 text lower-cased by WideLower's rule, as the host's hints judge the
// paths the system judges: A to Z are single bytes there, and no byte of
// another character is one of them.
std::string LowerAsTheSystemDoes(std::string_view utf8);

// The first occurrence of `needle` in `text`, or null.
const char16_t* WideFind(const char16_t* text, const char16_t* needle);

// Whole strings equal, unit for unit, terminators included.
bool WideEqual(const char16_t* a, const char16_t* b);

}  // namespace splash
