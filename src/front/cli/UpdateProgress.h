// How far a long update has come, for a person watching stderr: the system's
// progress on its console is a "#" a block, with no count and no total. Read
// from the system's own text as it comes (the picture's size, the block
// size, the marks), a line "splash-update: block N of M (P%)" is redrawn in
// place on stderr and taken away once the marks end. stdout is never touched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace splash::cli {

class UpdateProgress {
public:
    // Writes a piece of the line, at once.
    using Draw = std::function<void(std::string_view)>;

    // Draws through `draw` only when `watched`; otherwise never calls it.
    UpdateProgress(bool watched, Draw draw);
    // Takes the line away, so that nothing of it stays on the terminal.
    ~UpdateProgress();
    UpdateProgress(const UpdateProgress&) = delete;
    UpdateProgress& operator=(const UpdateProgress&) = delete;

    // The system's console text (UTF-8) as it is written, in pieces cut
    // anywhere. The line is drawn anew after a piece that brought marks, and
    // taken away after the one that ended them.
    void Take(std::string_view consoleText);

    // Takes the line away when one is drawn: before any other text goes to
    // stderr, and at the end of the program.
    void Clear();

private:
    void TakeLine(std::string_view line);
    void DrawCount();

    bool watched_;
    Draw draw_;
    std::string line_;  // the console's line so far, up to the marks
    bool inMarks_ = false;
    std::uint64_t marks_ = 0;
    std::uint64_t blockBytes_ = 0;
    std::uint64_t pictureBytes_ = 0;
    std::size_t drawnWidth_ = 0;  // 0: nothing of the line on the terminal
};

// Whether a person watches the progress: stderr is a terminal, and stdout is
// not on the same one, where the system's marks already show and a line
// redrawn in place would write over them.
bool ProgressWatched();

// Writes to stderr at once; a terminal gone is not the update's failure.
void DrawOnStandardError(std::string_view text);

}  // namespace splash::cli
