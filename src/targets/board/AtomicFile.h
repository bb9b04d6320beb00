// The board's own small files (board.json, registry.reg, .lock): regular
// files in the board directory, never reached through a link, and replaced so
// that a reader sees the old text or the new, never half of one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace splash::board {

// Throws BoardError naming `file` when something other than a regular file
// stands at its name: a symbolic link (dangling or not), a directory, a FIFO.
// Nothing there at all is fine.
void RefuseUnlessRegular(const std::filesystem::path& file);

// A new text for `file`, written and synced to `file`.tmp in the same
// directory, which takes the place of `file` on Commit (a rename). The new file
// keeps the mode (and, where the process may, the owner) of the one it
// replaces. A link or other non-regular file at `file` is refused; one at the
// temporary name is removed, never written through. Throws BoardError naming
// the file when any step fails. Until Commit, `file` is as it was; the
// temporary file goes when the object does, unless committed.
class FileReplacement {
public:
    FileReplacement(const std::filesystem::path& file, std::string_view text);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void Commit();

private:
    std::filesystem::path file_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

// FileReplacement(file, text).Commit(): a reader sees the old text or the new.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view text);

// Removes whatever stands at `file` (a link itself, not what it points at);
// nothing there is fine. Throws BoardError when it cannot.
void RemoveName(const std::filesystem::path& file);

// The whole of a small regular file, opened without following a link.
// Throws BoardError when it cannot be read or is no regular file, and when it
// holds more than `limitBytes`: refused before it is read, so that a huge file
// (a sparse one costs nothing to make) never fills the memory. The message
// gives the limit, in MiB when it is a whole number of them.
std::string ReadTextFile(const std::filesystem::path& file, std::uint64_t limitBytes);

}  // namespace splash::board
