/*
 * Matches text against a format as if printing ran backwards. The format is cut into pieces, runs
 * of literal words and conversions, and a recursive matcher lays them along the text, trying
 * another length for a number or a text when the rest does not fit. One entry point demands that
 * the whole text be used up; the other tries successive starting places and ignores what follows
 * the match. Nothing is kept between calls.
 */
#include "front/cli/SystemSaid.h"

#include <cstddef>
#include <string>
#include <vector>

#include "os/TextEncoding.h"

namespace splash::cli {

namespace {

// A format as the system's formatter reads it (system/platform/MessageFormat.h).
struct Piece {
    enum class Kind { Words, Decimal, Hex, Text };
    Kind kind;
    std::string words;  // for Words: UTF-8, as the console shows them
};

// Cuts `format` at its conversions: "%d of %%" gives a Decimal and the words " of %". Working on
// single bytes is enough, since '%' and the conversion letters are ASCII and never occur inside a
// longer UTF-8 sequence.
std::vector<Piece> Pieces(std::u16string_view format) {
    const std::string text = os::Utf16ToUtf8(format);
    std::vector<Piece> pieces;
    const auto addWords = [&pieces](char c) {
        // Literal characters in a row share one piece, so a Words piece is never empty and never
        // follows another.
        if (pieces.empty() || pieces.back().kind != Piece::Kind::Words) pieces.push_back({Piece::Kind::Words, {}});
        pieces.back().words += c;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] != '%' || (next != 'd' && next != 'x' && next != 's' && next != '%')) {
            addWords(text[i]);  // a '%' of no conversion is shown as written
            continue;
        }
        ++i;
        if (next == '%') {
            addWords('%');
        } else {
            const Piece::Kind kind = next == 'd'   ? Piece::Kind::Decimal
                                     : next == 'x' ? Piece::Kind::Hex
                                                   : Piece::Kind::Text;
            pieces.push_back({kind, {}});
        }
    }
    return pieces;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }

// Whether pieces[piece...] match `text` from `at` on: to its end when `whole`, else anywhere after.
bool MatchFrom(std::string_view text, std::size_t at, const std::vector<Piece>& pieces, std::size_t piece,
               bool whole) {
    if (piece == pieces.size()) return !whole || at == text.size();
    const Piece& p = pieces[piece];
    switch (p.kind) {
        case Piece::Kind::Words:
            // The prefix test must come first: it proves that the next position is within the
            // text, and substr throws beyond the end.
            return text.substr(at).starts_with(p.words) &&
                   MatchFrom(text, at + p.words.size(), pieces, piece + 1, whole);
        case Piece::Kind::Decimal:
        case Piece::Kind::Hex: {
            std::size_t first = at;
            if (p.kind == Piece::Kind::Decimal && first < text.size() && text[first] == '-') ++first;
            std::size_t end = first;
            while (end < text.size() && (p.kind == Piece::Kind::Decimal ? IsDigit(text[end]) : IsHexDigit(text[end]))) {
                ++end;
            }
            // A number ends where its digits do, or earlier when the words after it begin with a digit.
            for (; end > first; --end) {
                // The longest number is tried first, then shorter ones: for "%d0" and "100",
                // taking all three digits leaves no '0', but taking "10" matches. At least one
                // digit is required, so a lone '-' fails.
                if (MatchFrom(text, end, pieces, piece + 1, whole)) return true;
            }
            return false;
        }
        case Piece::Kind::Text:
            // Any text; where words follow, it ends where they are found.
            if (piece + 1 < pieces.size() && pieces[piece + 1].kind == Piece::Kind::Words) {
                const std::string& after = pieces[piece + 1].words;
                // The first place found may be the wrong one: for "%s." and the whole text "a.b.",
                // the first dot leaves "b." over, and only the second one matches.
                for (std::size_t end = text.find(after, at); end != std::string_view::npos;
                     end = text.find(after, end + 1)) {
                    if (MatchFrom(text, end, pieces, piece + 1, whole)) return true;
                }
                return false;
            }
            // Here the text is the last piece or a conversion follows, so each end is tried, the
            // empty text first and the end of `text` included.
            for (std::size_t end = at; end <= text.size(); ++end) {
                if (MatchFrom(text, end, pieces, piece + 1, whole)) return true;
            }
            return false;
    }
    return false;
}

}  // namespace

bool IsInstanceOf(std::string_view text, std::u16string_view format) {
    return MatchFrom(text, 0, Pieces(format), 0, true);
}

bool Said(std::string_view said, std::u16string_view format) {
    const std::vector<Piece> pieces = Pieces(format);
    if (pieces.empty()) return true;
    if (pieces.front().kind == Piece::Kind::Words) {
        const std::string& first = pieces.front().words;
        // Stepping on by one byte rather than by the length of the words also finds occurrences
        // that overlap.
        for (std::size_t at = said.find(first); at != std::string_view::npos; at = said.find(first, at + 1)) {
            if (MatchFrom(said, at, pieces, 0, false)) return true;
        }
        return false;
    }
    // The position just past the last byte counts too, so that a format of only %s is found even
    // in an empty text.
    for (std::size_t at = 0; at <= said.size(); ++at) {
        if (MatchFrom(said, at, pieces, 0, false)) return true;
    }
    return false;
}

}  // namespace splash::cli
