#include "targets/board/CaseFold.h"

#include <utf8.h>

#include <cstdint>

#include "os/CaseMapping.h"

namespace splash::board {

namespace {

// The capital I with a dot and the small dotless i fold to themselves: their
// Turkish foldings are not simple case folding. The host's mappings would
// take both to "i" (through "I"), so they are left out of them.
constexpr char32_t kCapitalIWithDot = 0x130;
constexpr char32_t kSmallDotlessI = 0x131;

// The characters of UTF-8 text one at a time, folded. A byte that is no
// part of a valid character stands for itself, apart from every character.
class FoldedCharacters {
public:
    explicit FoldedCharacters(std::string_view text) : begin_(text.begin()), it_(text.begin()), end_(text.end()) {}
    bool done() const { return it_ == end_; }
    std::size_t consumed() const { return static_cast<std::size_t>(it_ - begin_); }
    char32_t Next() {
        const auto start = it_;
        try {
            return FoldCase(static_cast<char32_t>(utf8::next(it_, end_)));
        } catch (const utf8::exception&) {
            it_ = start + 1;
            return kInvalidByte | static_cast<unsigned char>(*start);
        }
    }

private:
    static constexpr char32_t kInvalidByte = 0x80000000u;  // past any character
    std::string_view::const_iterator begin_;
    std::string_view::const_iterator it_;
    std::string_view::const_iterator end_;
};

}  // namespace

char32_t FoldCase(char32_t c) {
    if (c == kCapitalIWithDot || c == kSmallDotlessI) return c;
    const std::optional<char32_t> folded = os::HostUpperThenLower(c);
    if (!folded) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    return *folded;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    FoldedCharacters left(a);
    FoldedCharacters right(b);
    while (!left.done() && !right.done()) {
        if (left.Next() != right.Next()) return false;
    }
    return left.done() && right.done();
}

std::optional<std::size_t> PrefixIgnoringCase(std::string_view text, std::string_view prefix) {
    FoldedCharacters left(text);
    FoldedCharacters right(prefix);
    while (!right.done()) {
        if (left.done() || left.Next() != right.Next()) return std::nullopt;
    }
    return left.consumed();
}

}  // namespace splash::board
