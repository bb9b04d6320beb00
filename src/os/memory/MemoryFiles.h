// What a test does to the memory host's tree that no program asks of a
// host: links made, trees copied (a board laid down once and handed out
// fresh to each test), trees removed.
#pragma once

#include <filesystem>
#include <system_error>

namespace splash::os::memory {

// A symbolic link at `at`, leading to `target` as given: it may lead nowhere.
// Something at `at` already: "File exists".
bool MakeLink(const std::filesystem::path& target, const std::filesystem::path& at, std::error_code& error);

// `from` (a file, or a directory with everything below it, links copied as
// links) copied to `to`, where nothing may stand yet. A copied file shares
// its bytes with the original until one of the two is written, so a copy
// costs little whatever the size of its files.
bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

// `path` and everything below it removed; nothing there is no failure.
// Files still open stay readable through their handles.
bool RemoveTree(const std::filesystem::path& path, std::error_code& error);

}  // namespace splash::os::memory
