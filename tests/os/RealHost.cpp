// The host's own files under the contract test: written and read back with
// the standard library's streams, apart from the seam under test.
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "HostTestSupport.h"
#include "HostUnderTest.h"
#include "os/HostFile.h"

namespace splash::os::testing {

bool OnMemoryHost() { return false; }

bool OnWindowsFiles() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

bool MakesLinks() { return !OnWindowsFiles(); }

ScratchDir::ScratchDir() : path_(splash::testing::MakeFreshDirectory("host-file-test")) {}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + PathText(file));
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file, std::uint64_t offset, std::size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::vector<std::uint8_t> data(bytes);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(bytes));
    if (!in) throw std::runtime_error("cannot read " + PathText(file));
    return data;
}

void MakeDirectory(const std::filesystem::path& dir) { std::filesystem::create_directories(dir); }

void MakeLink(const std::filesystem::path& target, const std::filesystem::path& at) {
    std::filesystem::create_symlink(target, at);
}

}  // namespace splash::os::testing
