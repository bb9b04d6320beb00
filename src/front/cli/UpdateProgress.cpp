/*
 * Turns console text into a progress line that is redrawn in place. Bytes gather into a line until
 * the words that introduce the marks have come; from there each mark counts as a block. The lines
 * before them give the block size and the picture size, from which the total follows. All of this
 * state lives in the object, so a piece may be cut anywhere, and the width last drawn tells the
 * clearing how much to blank.
 */
#include "front/cli/UpdateProgress.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "front/cli/SystemSaid.h"
#include "os/ConsoleText.h"
#include "os/Terminal.h"
#include "os/TextEncoding.h"
#include "system/platform/LogMessages.h"

namespace splash::cli {

namespace {

// The number that ends `text` before `suffix`, in `base`; 0 when there is none.
std::uint64_t NumberBefore(std::string_view text, std::string_view suffix, int base) {
    // Digits are gathered backwards from the suffix: "size 1f0\n" with suffix "\n" in base 16
    // gives 496. A number too large for 64 bits gives 0 as well, which the drawing takes as
    // unknown.
    if (text.size() < suffix.size() || text.substr(text.size() - suffix.size()) != suffix) return 0;
    text.remove_suffix(suffix.size());
    std::size_t start = text.size();
    const auto isDigit = [base](char c) {
        return (c >= '0' && c <= '9') || (base == 16 && c >= 'a' && c <= 'f');
    };
    while (start > 0 && isDigit(text[start - 1])) --start;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value, base);
    return error == std::errc{} && end == text.data() + text.size() ? value : 0;
}

}  // namespace

UpdateProgress::UpdateProgress(bool watched, Draw draw) : watched_(watched), draw_(std::move(draw)) {}

UpdateProgress::~UpdateProgress() { Clear(); }

void UpdateProgress::Take(std::string_view consoleText) {
    if (!watched_) return;
    static const std::string kStarts = os::Utf16ToUtf8(kWriteProgressStarts);
    static const std::string kMark = os::Utf16ToUtf8(kWriteProgressBlock);
    const std::uint64_t marksBefore = marks_;
    bool ended = false;
    for (const char c : consoleText) {
        if (inMarks_) {
            if (c == kMark[0]) {
                ++marks_;
                continue;
            }
            // The line end after the last block, or a failure's message.
            inMarks_ = false;
            ended = true;
        }
        // The byte that ended the marks also lands here, so a failure's message is gathered from
        // its first letter.
        line_ += c;
        if (c == '\n') {
            TakeLine(line_);
            line_.clear();
        } else if (line_ == kStarts) {
            // Marks follow these words without a line end between, so the line is compared after
            // each byte instead of at its end.
            inMarks_ = true;
            marks_ = 0;
            line_.clear();
        }
    }
    // Drawn once for the whole piece, however many marks it held, and before the clearing, which
    // would otherwise leave the new line standing.
    if (marks_ != marksBefore) DrawCount();
    if (ended) Clear();
}

void UpdateProgress::TakeLine(std::string_view line) {
    if (IsInstanceOf(line, kInitBytesPerBlock)) blockBytes_ = NumberBefore(line, "\n", 16);
    if (IsInstanceOf(line, kPictureSize)) pictureBytes_ = NumberBefore(line, " bytes\n", 10);
}

void UpdateProgress::DrawCount() {
    std::string text = "splash-update: block " + std::to_string(marks_);
    if (blockBytes_ != 0 && pictureBytes_ != 0) {
        // Rounded up, since a partly filled last block is written too: 1000 bytes in blocks of 512
        // make 2 blocks, and one mark shows 50%.
        const std::uint64_t blocks = (pictureBytes_ + blockBytes_ - 1) / blockBytes_;
        text += " of " + std::to_string(blocks) + " (" + std::to_string(marks_ * 100 / blocks) + "%)";
    }
    // What is left of a longer line before is written over with spaces.
    const std::size_t width = text.size();
    // After a line of 40 characters, one of 30 gets 10 spaces.
    if (width < drawnWidth_) text.append(drawnWidth_ - width, ' ');
    draw_("\r" + text);
    drawnWidth_ = std::max(width, drawnWidth_);
}

void UpdateProgress::Clear() {
    // Makes a repeated call harmless, and keeps an unwatched object from ever drawing, as its
    // width stays 0.
    if (drawnWidth_ == 0) return;
    // Spaces rather than an erase sequence: a Windows console shows those
    // only when asked to.
    draw_("\r" + std::string(drawnWidth_, ' ') + "\r");
    drawnWidth_ = 0;
}

bool ProgressWatched() { return os::IsTerminal(stderr) && !os::SameTerminal(stdout, stderr); }

void DrawOnStandardError(std::string_view text) {
    os::WriteConsoleText(stderr, text);
    std::fflush(stderr);
}

}  // namespace splash::cli
