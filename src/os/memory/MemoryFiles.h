// What a test does to the memory host's tree that no program asks of a
// host: links made, files made whole at once (a board's erased image), trees
// removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace splash::os::memory {

// A symbolic link at `at`, leading to `target` as given: it may lead nowhere.
// Something at `at` already: "File exists".
bool MakeLink(const std::filesystem::path& target, const std::filesystem::path& at, std::error_code& error);

// A new file at `path` of `bytes` bytes, each of them `byte`, where nothing
// may stand yet. A file of 0xFF (or 0x00) bytes takes no room of its own
// until it is written, whatever its size.
bool FillFile(const std::filesystem::path& path, std::uint64_t bytes, std::uint8_t byte, std::error_code& error);

// `path` and everything below it removed; nothing there is no failure.
// Files still open stay readable through their handles.
bool RemoveTree(const std::filesystem::path& path, std::error_code& error);

}  // namespace splash::os::memory
