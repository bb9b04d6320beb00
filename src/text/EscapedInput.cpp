#include "text/EscapedInput.h"

#include <utf8.h>

#include <cstdint>
#include <iterator>

namespace splash::text {

namespace {

constexpr std::string_view kCut = "...";

// One character as it is shown: itself, or an escape for a control character.
std::string ShownCharacter(std::uint32_t point) {
    switch (point) {
        case '\n': return "\\n";
        case '\t': return "\\t";
        case '\r': return "\\r";
        default: break;
    }
    std::string out;
    constexpr char kHex[] = "0123456789abcdef";
    if (point < 0x20 || point == 0x7F) {
        out = {'\\', 'x', kHex[point >> 4], kHex[point & 0xF]};
    } else if (point >= 0x80 && point <= 0x9F) {
        out = {'\\', 'u', '0', '0', kHex[point >> 4], kHex[point & 0xF]};
    } else {
        utf8::append(point, std::back_inserter(out));
    }
    return out;
}

}  // namespace

std::string Escaped(std::string_view text) {
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    std::string shown;
    for (auto it = valid.begin(); it != valid.end();) shown += ShownCharacter(utf8::next(it, valid.end()));
    return shown;
}

std::string Abbreviated(std::string_view text, std::size_t maxCharacters) {
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    // Characters as they will be shown, counted until the limit is passed.
    std::string shown;
    std::size_t count = 0;
    std::size_t keptBytes = 0;  // the part that stays when the text is cut
    const std::size_t keep = maxCharacters > kCut.size() ? maxCharacters - kCut.size() : 0;
    for (auto it = valid.begin(); it != valid.end();) {
        if (count == maxCharacters) return shown.substr(0, keptBytes) + std::string(kCut.substr(0, maxCharacters));
        shown += ShownCharacter(utf8::next(it, valid.end()));
        ++count;
        if (count == keep) keptBytes = shown.size();
    }
    return shown;
}

}  // namespace splash::text
