// The memory host under the contract test. Its files have no other way in
// than the seam, so the test's own writes and reads go through it too; the
// contract's other cases hold those to account.
#include <stdexcept>
#include <string>

#include "HostUnderTest.h"
#include "os/HostFile.h"
#include "os/memory/MemoryFiles.h"

namespace splash::os::testing {

namespace {

void Check(bool done, const std::string& what, const std::filesystem::path& path, const std::error_code& error) {
    if (!done) throw std::runtime_error("cannot " + what + " " + PathText(path) + ": " + error.message());
}

}  // namespace

bool OnMemoryHost() { return true; }
bool OnWindowsFiles() { return false; }
bool MakesLinks() { return true; }

ScratchDir::ScratchDir() {
    static int made = 0;
    path_ = std::filesystem::path("/scratch") / std::to_string(++made);
    MakeDirectory(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    memory::RemoveTree(path_, ignored);
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    HostFile out = HostFile::Open(file, {.access = HostFile::Access::Write, .creation = HostFile::Creation::Truncated},
                                  error);
    Check(out.is_open(), "write", file, error);
    Check(out.WriteAt(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0, error), "write",
          file, error);
}

std::string ReadText(const std::filesystem::path& file) {
    std::error_code error;
    HostFile in = HostFile::Open(file, {}, error);
    Check(in.is_open(), "read", file, error);
    std::string text;
    std::uint8_t buffer[4096];
    while (const std::size_t got = in.Read(buffer, error)) text.append(reinterpret_cast<const char*>(buffer), got);
    Check(!error, "read", file, error);
    return text;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file, std::uint64_t offset, std::size_t bytes) {
    std::error_code error;
    HostFile in = HostFile::Open(file, {}, error);
    Check(in.is_open(), "read", file, error);
    std::vector<std::uint8_t> data(bytes);
    Check(in.ReadAt(data, offset, error), "read", file, error);
    return data;
}

void MakeDirectory(const std::filesystem::path& dir) {
    std::error_code error;
    Check(MakeDirectories(dir, error), "make", dir, error);
}

void MakeLink(const std::filesystem::path& target, const std::filesystem::path& at) {
    std::error_code error;
    Check(memory::MakeLink(target, at, error), "link", at, error);
}

}  // namespace splash::os::testing
