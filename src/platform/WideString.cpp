#include "platform/WideString.h"

namespace splash {

std::size_t WideLength(const char16_t* text) {
    std::size_t length = 0;
    while (text[length] != u'\0') ++length;
    return length;
}

char16_t* WideLower(char16_t* text) {
    for (char16_t* unit = text; *unit != u'\0'; ++unit) {
        if (*unit >= u'A' && *unit <= u'Z') *unit = static_cast<char16_t>(*unit - u'A' + u'a');
    }
    return text;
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
