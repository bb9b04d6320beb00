#include "os/windows/Utf8Pieces.h"

#include "os/TextEncoding.h"

namespace splash::os {

namespace {

bool IsTrail(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// How many bytes the sequence a lead byte begins takes, by the byte's bits
// alone, as the decoder reads it: one that is invalid all the same (an
// overlong form, past U+10FFFF) is one replacement with its trail bytes.
// 1 for a byte that begins none.
std::size_t SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// How much of `text` ends with whole characters: all of it, or all but a
// lead byte and the trail bytes after it that are fewer than it needs. The
// decoder starts afresh at every lead byte, so what comes before converts
// the same with or without the rest.
std::size_t WholeLength(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if (IsTrail(byte)) continue;
        return SequenceLength(byte) > back ? text.size() - back : text.size();
    }
    return text.size();
}

}  // namespace

std::u16string Utf8Pieces::Take(std::string_view piece) {
    waiting_.append(piece);
    const std::size_t whole = WholeLength(waiting_);
    const std::u16string text = Utf8ToUtf16(std::string_view(waiting_).substr(0, whole));
    waiting_.erase(0, whole);
    return text;
}

std::u16string Utf8Pieces::Rest() {
    const std::u16string text = Utf8ToUtf16(waiting_);
    waiting_.clear();
    return text;
}

}  // namespace splash::os
