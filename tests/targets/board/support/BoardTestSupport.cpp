/*
 * Gives the board's tests file access through plain standard streams, scoped environment settings,
 * a small flash layout and the expected wording of the lock messages. ReadBytes and WriteBytes
 * work at an offset inside an existing file, while WriteText replaces a whole one. ScopedEnv alone
 * keeps state: the value it found, put back when it is destroyed.
 */
#include "BoardTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "HostTestSupport.h"
#include "os/HostFile.h"

namespace splash::board::testing {

// The lookup reads name_, since name has been moved from by then; this relies on name_ being
// declared before saved_. The old value must be saved before the body overwrites it.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), saved_(os::EnvironmentText(name_.c_str())) {
    splash::testing::SetEnvironment(name_, value);
}

ScopedEnv::~ScopedEnv() { splash::testing::SetEnvironment(name_, saved_); }

// With the header's constants nand.img comes to 8 * 4 * (512 + 16) = 16896 bytes.
FlashGeometry SmallGeometry() {
    FlashGeometry geometry;
    geometry.flash_type = 2;
    geometry.blocks = kBlocks;
    geometry.sectors_per_block = kSectorsPerBlock;
    geometry.sector_bytes = kSectorBytes;
    geometry.spare_bytes = kSpareBytes;
    return geometry;
}

std::string ThisProcessHolding() { return "splash-update (process " + std::to_string(os::CurrentProcessId()) + ")"; }

std::string BusyBoard(const std::filesystem::path& dir, const std::string& holder, bool waited) {
    return "board " + os::PathText(dir) + " is busy: " + holder + " is using it; set SPLASH_BOARD_WAIT=SECONDS to wait " +
           (waited ? "longer" : "for it");
}

std::string WaitingForBoard(const std::filesystem::path& dir, const std::string& holder, const std::string& span) {
    return "board " + os::PathText(dir) + " is in use by " + holder + "; waiting up to " + span + " for it";
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file, std::uint64_t offset,
                                    std::size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::vector<std::uint8_t> data(bytes);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(bytes));
    // A read that runs past the end sets the stream's fail state, so a short file throws instead
    // of returning a tail of zeros.
    if (!in) throw std::runtime_error("cannot read " + os::PathText(file));
    return data;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file) {
    return ReadBytes(file, 0, static_cast<std::size_t>(std::filesystem::file_size(file)));
}

void WriteBytes(const std::filesystem::path& file, std::uint64_t offset,
                const std::vector<std::uint8_t>& bytes) {
    // Opening for both in and out keeps the bytes around the written range; out alone would empty
    // the file. The file must already exist.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + os::PathText(file));
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + os::PathText(file));
}

// Unlike ReadBytes this does not throw: a file that cannot be opened gives an empty string, just
// as an empty file does.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::uint8_t> Pattern(std::size_t bytes, std::uint8_t start, std::uint8_t step) {
    std::vector<std::uint8_t> data(bytes);
    // The cast wraps the sum: start 250 with step 3 gives 250, 253, 0, 3.
    for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<std::uint8_t>(start + i * step);
    return data;
}

}  // namespace splash::board::testing
