// Temporary directories, raw file bytes and environment settings for the board's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "os/HostFile.h"
#include "targets/board/BoardConfig.h"

namespace splash::board::testing {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir : public splash::testing::FreshDirectory {
public:
    TempDir() : FreshDirectory("board-test") {}
};

// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// A flash small enough to check byte for byte: 8 blocks of 4 sectors of 512 + 16 bytes.
inline constexpr std::uint32_t kBlocks = 8;
inline constexpr std::uint32_t kSectorsPerBlock = 4;
inline constexpr std::uint32_t kSectorBytes = 512;
inline constexpr std::uint32_t kSpareBytes = 16;
// A sector and a block as nand.img holds them, the spare bytes included.
inline constexpr std::size_t kRawSector = kSectorBytes + kSpareBytes;
inline constexpr std::size_t kRawBlock = kRawSector * kSectorsPerBlock;
FlashGeometry SmallGeometry();

// Where a sector starts in nand.img, worked out here apart from the board's own code.
constexpr std::uint64_t RawOffset(std::uint32_t block, std::uint32_t sector) {
    return std::uint64_t{block} * kRawBlock + std::uint64_t{sector} * kRawSector;
}
inline constexpr std::uint64_t kSmallImageBytes = RawOffset(kBlocks, 0);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file, std::uint64_t offset,
                                    std::size_t bytes);
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::uint64_t offset,
                const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& file, const std::string& text);
std::string ReadText(const std::filesystem::path& file);

// How the board's messages name this process when it holds a board's lock:
// "splash-update (process 1234)".
std::string ThisProcessHolding();
// The messages for a board that another program holds, as a lock named in
// `holder` ("splash-update (process 1234)") meets it: the error after a
// wait of `waited`, or none at all; and the notice as the wait begins.
std::string BusyBoard(const std::filesystem::path& dir, const std::string& holder, bool waited);
std::string WaitingForBoard(const std::filesystem::path& dir, const std::string& holder, const std::string& span);

// Bytes i*step+start (mod 256), so that every byte of a run tells where it came from.
std::vector<std::uint8_t> Pattern(std::size_t bytes, std::uint8_t start, std::uint8_t step = 1);

}  // namespace splash::board::testing
