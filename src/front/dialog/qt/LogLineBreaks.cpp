/*
 * Converts log text between the platform's form and the document's, and maps positions from one to
 * the other. The display form and both position maps step through the text with the same unit
 * count, so they agree that a "\r\n" is one display character.
 */
#include "front/dialog/qt/LogLineBreaks.h"

namespace splash::dialog::qt {

namespace {

// Units of the platform text that make the line break or character at `i`.
std::size_t UnitsAt(std::u16string_view text, std::size_t i) {
    return text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
}

bool IsLineBreak(char16_t unit) {
    return unit == u'\r' || unit == u'\n';
}

}  // namespace

std::u16string DisplayForm(std::u16string_view platform) {
    std::u16string display;
    display.reserve(platform.size());
    for (std::size_t i = 0; i < platform.size(); i += UnitsAt(platform, i)) {
        display.push_back(IsLineBreak(platform[i]) ? kParagraphSeparator : platform[i]);
    }
    return display;
}

std::size_t DisplayPosition(std::u16string_view platform, std::size_t at) {
    std::size_t display = 0;
    for (std::size_t i = 0; i < platform.size();) {
        const std::size_t units = UnitsAt(platform, i);
        // With "a\r\nb", position 2 falls inside the pair: 1 + 2 exceeds 2, so the loop stops and
        // the answer is 1, the same as for position 1.
        if (i + units > at) break;
        i += units;
        ++display;
    }
    return display;
}

std::size_t PlatformPosition(std::u16string_view platform, std::size_t at) {
    std::size_t i = 0;
    for (std::size_t display = 0; display < at && i < platform.size(); ++display) {
        // For "a\r\nb", display position 2 gives 3, as i goes from 0 to 1 to 3.
        i += UnitsAt(platform, i);
    }
    return i;
}

std::u16string PlatformFormOfTyped(std::u16string_view display) {
    std::u16string platform;
    platform.reserve(display.size());
    for (const char16_t unit : display) {
        if (unit == kParagraphSeparator || unit == kLineSeparator) {
            platform += u"\r\n";
        } else {
            platform.push_back(unit);
        }
    }
    return platform;
}

}  // namespace splash::dialog::qt
