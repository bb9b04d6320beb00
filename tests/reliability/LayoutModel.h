// What an update must do to a board, worked out from the layout rules alone:
// the status table the scan sees, the mapped start block, the room, where
// each piece goes, and how the run ends. It shares no code with the writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BoardCase.h"

namespace splash::reliability {

enum class Outcome {
    StartUnmapped,  // no good block for the logical start block
    TooLarge,       // refused by the room check before anything is erased
    Written,        // the whole picture is on the flash
    RanOut,         // usable blocks ran out part-way (erase failures ate the room)
    WriteFailed,    // a block was erased but refused the write
};
inline constexpr int kOutcomes = 5;
const char* OutcomeName(Outcome outcome);

struct Step {
    enum class Kind { EraseFailed, Written, WriteFailed, NoGoodBlock } kind;
    std::uint32_t block;
};

struct Plan {
    std::uint32_t blockBytes = 0;
    std::uint32_t reservedBlocks = 0;
    std::uint32_t logicalStart = 0;
    std::vector<bool> tableBad;  // as the scan reads it, one entry per reserved block
    std::optional<std::uint32_t> start;
    std::uint64_t room = 0;
    std::uint64_t size = 0;
    Outcome outcome = Outcome::StartUnmapped;
    std::vector<Step> steps;                 // in the order the writer takes them
    std::vector<std::uint32_t> pieceBlocks;  // the block of each piece written, in order

    bool Succeeds() const { return outcome == Outcome::Written; }
};

// Bad in the scan: past the end of the flash, its status request refused,
// or marked bad in the image.
std::vector<bool> ScanTable(const BoardCase& boardCase);

// The start block by the layout's mapping rule over `bad`.
std::optional<std::uint32_t> MapStart(const std::vector<bool>& bad, std::uint32_t logical);

Plan PlanUpdate(const BoardCase& boardCase, std::uint64_t size);

// The block badness the boot loader will see after the run: the factory
// marks and flash end as before, plus every erase-failed block whose mark
// write the flash accepted. Status failures are the flash layer's answers,
// not marks, so the boot loader does not see them.
std::vector<bool> BadAfterRun(const BoardCase& boardCase, const Plan& plan);

// The blocks the boot loader reads the picture from, by the same rules over
// BadAfterRun. When these differ from pieceBlocks, the boot loader shows
// something other than the picture.
std::vector<std::uint32_t> BootLoaderBlocks(const BoardCase& boardCase, const Plan& plan);

// The console text of the whole headless run. The driver route's handle
// value is the board's own; it stands as kHandlePlaceholder.
inline constexpr char kHandlePlaceholder = '\x01';
std::string ExpectedConsole(const BoardCase& boardCase, const Plan& plan, const std::string& path);

// The raw block as it must stand after the run, given what it held before.
std::vector<std::uint8_t> ExpectedBlock(const BoardCase& boardCase, const Plan& plan, std::uint32_t block,
                                        std::vector<std::uint8_t> before,
                                        const std::vector<std::uint8_t>& picture);

// Whether the run touches the block at all.
bool Touched(const Plan& plan, std::uint32_t block);

}  // namespace splash::reliability
