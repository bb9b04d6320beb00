/*
 * Turns the texts of the size and colour options into values, accepting a text only if all of it
 * is understood. Anything else throws a UsageError that quotes the whole text as given, which is
 * why ParseSide receives it besides its own part.
 */
#include "PictureOptions.h"

#include <charconv>
#include <string_view>

#include "BmpFile.h"
#include "Command.h"

namespace splash::tool {

namespace {

[[noreturn]] void RefuseSize(const std::string& whole) {
    throw UsageError("--size must be WIDTHxHEIGHT with sides of 1 to " + std::to_string(kMaxSampleSide) +
                     " pixels, not \"" + whole + "\"");
}

std::uint32_t ParseSide(std::string_view text, const std::string& whole) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing `end` with the text's end refuses trailing characters, as in "800px"; a number too
    // large for 32 bits comes back as an error. Zero is refused because a fitted picture needs at
    // least one pixel a side.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > kMaxSampleSide) {
        RefuseSize(whole);
    }
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

PictureSize ParsePictureSize(const std::string& text) {
    // Split at the first x only: in "800x480x2" the second side is "480x2", which ParseSide
    // refuses, as it does the empty side of "x480".
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) RefuseSize(text);
    const std::string_view size = text;
    return {ParseSide(size.substr(0, x), text), ParseSide(size.substr(x + 1), text)};
}

Rgb ParseColour(const std::string& text, const std::string& option) {
    if (text == "black") return {0, 0, 0};
    if (text == "white") return {255, 255, 255};
    if (text == "grey" || text == "gray") return {128, 128, 128};
    if (text.size() == 7 && text[0] == '#') {
        int channels[3] = {};
        bool digits = true;
        for (int c = 0; c < 3; ++c) {
            const int high = HexDigit(text[1 + 2 * c]), low = HexDigit(text[2 + 2 * c]);
            digits = digits && high >= 0 && low >= 0;
            // A bad digit makes this value meaningless, but `digits` is then false and the
            // channels go unused. "#ff8000" gives 255, 128 and 0.
            channels[c] = high * 16 + low;
        }
        if (digits) {
            return {static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                    static_cast<std::uint8_t>(channels[2])};
        }
    }
    throw UsageError(option + " must be #rrggbb or one of " + kColourNames + ", not \"" + text + "\"");
}

}  // namespace splash::tool
