#include "system/platform/Utf16Strings.h"

namespace splash {

namespace {

// The C locale's lower case: A to Z, nothing else.
template <class Unit>
Unit LowerInCLocale(Unit unit) {
    return unit >= Unit{'A'} && unit <= Unit{'Z'} ? static_cast<Unit>(unit - Unit{'A'} + Unit{'a'}) : unit;
}

}  // namespace

std::size_t WideLength(const char16_t* text) {
    std::size_t length = 0;
    while (text[length] != u'\0') ++length;
    return length;
}

char16_t* WideLower(char16_t* text) {
    for (char16_t* unit = text; *unit != u'\0'; ++unit) *unit = LowerInCLocale(*unit);
    return text;
}

std::string LowerAsTheSystemDoes(std::string_view utf8) {
    std::string lowered(utf8);
    for (char& c : lowered) c = LowerInCLocale(c);
    return lowered;
}

const char16_t* WideFind(const char16_t* text, const char16_t* needle) {
    if (*needle == u'\0') return text;
    for (; *text != u'\0'; ++text) {
        const char16_t* t = text;
        const char16_t* n = needle;
        while (*n != u'\0' && *t == *n) {
            ++t;
            ++n;
        }
        if (*n == u'\0') return text;
    }
    return nullptr;
}

bool WideEqual(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return false;
        if (*a == u'\0') return true;
    }
}

}  // namespace splash
