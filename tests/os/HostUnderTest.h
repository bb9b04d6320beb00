// What the host-file contract test needs of the host it runs on besides the
// seam it tests: scratch directories, files written and read by other means
// where the host has them, links. The test is one source built twice, over
// the host's own files (RealHost.cpp) and over the memory host
// (MemoryHost.cpp); each binary links the one of the two that fits it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace splash::os::testing {

// Whether the files are the memory host's.
bool OnMemoryHost();
// Whether the files are real Windows ones, which a program cannot replace or
// remove while it is open in the way POSIX can.
bool OnWindowsFiles();
// Whether links can be made here: not on Windows' own files.
bool MakesLinks();

// A fresh, empty directory, removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void WriteText(const std::filesystem::path& file, const std::string& text);
std::string ReadText(const std::filesystem::path& file);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file, std::uint64_t offset, std::size_t bytes);
// The directory and any missing above it.
void MakeDirectory(const std::filesystem::path& dir);
// A symbolic link at `at` to `target`, a file or a directory; only where MakesLinks().
void MakeLink(const std::filesystem::path& target, const std::filesystem::path& at);

}  // namespace splash::os::testing
