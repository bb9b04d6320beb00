// The simulated flash's fault kinds, each once, as one row: its list in
// FaultConfig, its key under board.json's "faults", splash-board create's
// option and help, its line of the board format's page, what it names
// (blocks or pages) and the request it refuses. board.json's reading,
// checking and writing, `create`'s options, `info`'s lines, the messages that
// name an option and the flash's refusals (FlashFaults) all walk this table;
// the completion, the manual page and the board format's page are checked
// against it by a test.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "targets/board/BoardConfig.h"

namespace splash::board {

// What the numbers of a fault list name: blocks, or pages as global page
// numbers (block x sectors_per_block + sector).
enum class FaultUnit { Block, Page };

// The request a listed block or page makes the flash refuse.
enum class FaultedRequest { BlockStatus, Erase, Write };

struct FlashFaultKind {
    std::string_view key;     // under "faults" in board.json, and the name info shows
    std::string_view option;  // splash-board create's option
    std::string_view help;    // what the listed blocks or pages do: create's help, the manual page
    std::string_view doc;     // the meaning column of its row in docs/board.md's table of keys
    FaultUnit unit;
    FaultedRequest refuses;
    // The board format's first kinds are written into every board.json; a
    // later kind only when its list is not empty, so that a board without it
    // stays readable by a build that does not know the key.
    bool writtenWhenEmpty;
    std::vector<std::uint32_t> FaultConfig::*list;
};

inline constexpr std::array<FlashFaultKind, 4> kFlashFaultKinds{{
    {"erase_fail", "--erase-fail", "blocks whose erase fails", "blocks whose erase is refused", FaultUnit::Block,
     FaultedRequest::Erase, true, &FaultConfig::erase_fail},
    {"write_fail", "--write-fail", "blocks whose programming fails", "blocks whose programming is refused",
     FaultUnit::Block, FaultedRequest::Write, true, &FaultConfig::write_fail},
    {"status_fail", "--status-fail", "blocks whose status request is not served",
     "blocks whose status request is not served", FaultUnit::Block, FaultedRequest::BlockStatus, true,
     &FaultConfig::status_fail},
    {"program_fail", "--program-fail", "pages whose program fails (page = block x sectors per block + sector)",
     "pages whose program is refused: a write of any sector listed changes nothing (global page numbers, "
     "block x `sectors_per_block` + sector)",
     FaultUnit::Page, FaultedRequest::Write, false, &FaultConfig::program_fail},
}};

// "block" or "page", as messages name one entry of a list.
constexpr std::string_view UnitName(FaultUnit unit) { return unit == FaultUnit::Page ? "page" : "block"; }

}  // namespace splash::board
