#include "system/platform/MessageFormat.h"

#include <array>
#include <cstddef>

namespace splash {

namespace {

// Appends to a fixed buffer, keeping one unit for the terminator.
class Output {
public:
    explicit Output(std::span<char16_t> buffer) : buffer_(buffer) {}

    void put(char16_t unit) {
        if (cut_ || buffer_.empty()) {
            cut_ = true;
            return;
        }
        if (used_ + 1 >= buffer_.size()) {
            cut_ = true;
            // A high surrogate whose partner did not fit would leave half a character.
            if (used_ > 0 && buffer_[used_ - 1] >= 0xD800 && buffer_[used_ - 1] <= 0xDBFF) --used_;
            return;
        }
        buffer_[used_++] = unit;
    }
    void put(const char16_t* text) {
        for (; *text != u'\0'; ++text) put(*text);
    }

    int finish() {
        if (!buffer_.empty()) buffer_[used_] = u'\0';
        return cut_ ? -1 : static_cast<int>(used_);
    }

private:
    std::span<char16_t> buffer_;
    std::size_t used_ = 0;
    bool cut_ = false;
};

// The digits of `value` in `base`, most significant first; returns how many.
std::size_t Digits(std::uint64_t value, std::uint32_t base, char16_t* out) {
    std::array<char16_t, 20> reversed{};
    std::size_t count = 0;
    do {
        const auto digit = static_cast<std::uint32_t>(value % base);
        reversed[count++] = static_cast<char16_t>(digit < 10 ? u'0' + digit : u'a' + digit - 10);
        value /= base;
    } while (value != 0);
    for (std::size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    return count;
}

void PutUnsigned(Output& out, std::uint32_t value, std::uint32_t base) {
    std::array<char16_t, 10> digits{};
    const std::size_t count = Digits(value, base, digits.data());
    for (std::size_t i = 0; i < count; ++i) out.put(digits[i]);
}

void PutSigned(Output& out, std::uint32_t word) {
    const auto value = static_cast<std::int32_t>(word);
    if (value < 0) {
        out.put(u'-');
        // The magnitude of INT32_MIN does not fit in int32, but does in uint32.
        PutUnsigned(out, 0u - word, 10);
    } else {
        PutUnsigned(out, word, 10);
    }
}

}  // namespace

std::array<char16_t, 21> DecimalText(std::uint64_t value) {
    std::array<char16_t, 21> text{};
    Digits(value, 10, text.data());
    return text;
}

int FormatWide(std::span<char16_t> out, const char16_t* format, std::span<const FormatArg> args) {
    Output output(out);
    std::size_t next = 0;
    for (const char16_t* f = format; *f != u'\0'; ++f) {
        if (*f != u'%') {
            output.put(*f);
            continue;
        }
        const char16_t conversion = f[1];
        if (conversion == u'%') {
            output.put(u'%');
            ++f;
            continue;
        }
        if (conversion != u'd' && conversion != u'x' && conversion != u's') {
            output.put(u'%');  // not a conversion of ours: shown as written
            continue;
        }
        ++f;
        if (next >= args.size()) continue;  // an argument the caller did not pass shows as nothing
        const FormatArg& arg = args[next++];
        if (conversion == u's') {
            if (!arg.isText()) continue;
            output.put(arg.text() != nullptr ? arg.text() : u"(null)");
        } else if (arg.isText()) {
            continue;
        } else if (conversion == u'd') {
            PutSigned(output, arg.word());
        } else {
            PutUnsigned(output, arg.word(), 16);
        }
    }
    return output.finish();
}

}  // namespace splash
