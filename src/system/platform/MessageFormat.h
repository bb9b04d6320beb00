// Formatting of the system's messages into a fixed UTF-16 buffer.
//
// The platform's wide printf reads "%s" as a wide string; the host's does not,
// so the system formats with this instead. It knows the conversions the
// system's messages use: %d (signed 32-bit decimal), %x (32-bit lower-case
// hexadecimal, written "0x%x" in the formats), %s (a UTF-16 string) and %%.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>

namespace splash {

// One argument of a message: a 32-bit value or a UTF-16 string.
class FormatArg {
public:
    template <std::integral T>
    constexpr FormatArg(T value) : word_(static_cast<std::uint32_t>(value)) {}
    constexpr FormatArg(const char16_t* text) : text_(text), isText_(true) {}

    bool isText() const { return isText_; }
    std::uint32_t word() const { return word_; }
    const char16_t* text() const { return text_; }

private:
    std::uint32_t word_ = 0;
    const char16_t* text_ = nullptr;
    bool isText_ = false;
};

// Formats into `out`, always zero-terminated and never past its end: a message
// longer than the buffer holds is cut there (never inside a surrogate pair).
// Returns the number of units formatted, or -1 when the message was cut, as
// the platform's vswprintf does when the buffer is too small.
int FormatWide(std::span<char16_t> out, const char16_t* format, std::span<const FormatArg> args);

// A 64-bit count as zero-terminated decimal text, to pass through %s where a
// number can outgrow %d (a file's size).
std::array<char16_t, 21> DecimalText(std::uint64_t value);

}  // namespace splash
