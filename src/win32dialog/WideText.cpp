#include "win32dialog/WideText.h"

#include <iterator>
#include <utf8.h>

namespace splash::win32dialog {

std::u16string Utf16(std::string_view utf8) {
    std::string valid;
    utf8::replace_invalid(utf8.begin(), utf8.end(), std::back_inserter(valid));
    std::u16string wide;
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(wide));
    return wide;
}

std::string Utf8(std::u16string_view utf16) {
    std::u16string valid;
    valid.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            valid += unit;
            valid += utf16[++i];
        } else {
            valid += (high || low) ? u'\uFFFD' : unit;
        }
    }
    std::string narrow;
    utf8::utf16to8(valid.begin(), valid.end(), std::back_inserter(narrow));
    return narrow;
}

}  // namespace splash::win32dialog
