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
    StartUnmapped,   // no good block for the logical start block
    UnreadAtStart,   // a block at or below the start could not be read: refused before anything is erased
    TooLarge,        // refused by the room check before anything is erased
    Unshowable,      // refused before anything is erased: the boot loader could not show it
    Written,         // the whole picture is on the flash
    RanOut,          // usable blocks ran out part-way (erase failures ate the room)
    WriteFailed,     // a block was erased but refused the write
    MarkFailed,      // a block to be passed over refused its bad mark
};
inline constexpr int kOutcomes = 8;
const char* OutcomeName(Outcome outcome);

// What the writer does to one block, in the order it does it.
struct Step {
    enum class Kind {
        EraseFailed,  // the block is left as it was
        Marked,       // the one-sector bad mark landed
        MarkFailed,   // the flash refused the mark: the update ends
        Erased,
        Written,      // piece `piece` is on the block
        WriteFailed,  // erased, but the flash refused the write: the update ends
        NoGoodBlock,  // none usable after `block`: the update ends
    } kind;
    std::uint32_t block;
    std::uint32_t piece = 0;
};

struct Plan {
    std::uint32_t blockBytes = 0;
    std::uint32_t reservedBlocks = 0;
    std::uint32_t logicalStart = 0;
    std::vector<bool> tableBad;     // as the scan reads it, one entry per reserved block
    std::vector<bool> tableUnread;  // bad in the scan only because its status request failed
    std::optional<std::uint32_t> start;
    std::optional<std::uint32_t> unreadAtStart;  // the first unread block at or below the start
    std::uint64_t room = 0;
    std::uint64_t size = 0;
    std::vector<std::uint8_t> headerStart;  // the picture's first bytes, up to 6
    // Refused because the boot loader could not show it: no "BM" or a length
    // beyond the file or below 54; the length as the header gives it.
    bool noBm = false;
    std::uint32_t headerLength = 0;
    Outcome outcome = Outcome::StartUnmapped;
    std::vector<Step> steps;  // in the order the writer takes them
    // The block of each piece in piece order, as far as the writer placed
    // them: the first piece's once its block is erased (it is written last),
    // every further piece's once written.
    std::vector<std::uint32_t> pieceBlocks;

    bool Succeeds() const { return outcome == Outcome::Written; }
};

// Bad in the scan: past the end of the flash, its status request refused,
// or marked bad in the image.
std::vector<bool> ScanTable(const BoardCase& boardCase);

// The start block by the layout's mapping rule over `bad`.
std::optional<std::uint32_t> MapStart(const std::vector<bool>& bad, std::uint32_t logical);

Plan PlanUpdate(const BoardCase& boardCase, std::uint64_t size);

// The block badness the boot loader will see after the run: the factory
// marks and flash end as before, plus every mark that landed. Status
// failures are the flash layer's answers, not marks, so the boot loader does
// not see them unless the writer marked them.
std::vector<bool> BadAfterRun(const BoardCase& boardCase, const Plan& plan);

// The blocks the boot loader reads the picture from, by the same rules over
// BadAfterRun. After a success these must be pieceBlocks.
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
