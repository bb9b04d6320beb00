// Replacing a small file so that a reader sees the old text or the new, never half of one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace splash::board {

// Writes `text` to `file`.tmp in the same directory, syncs it, and renames it
// over `file`. Throws BoardError naming the file when any step fails; the
// temporary file is then removed.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view text);

// The whole of a small text file. Throws BoardError when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& file);

}  // namespace splash::board
