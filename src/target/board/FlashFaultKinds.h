// The simulated flash's fault kinds, each once: its list in FaultConfig, its
// key under board.json's "faults", splash-board create's option and help.
// board.json's reading, checking and writing, `create`'s options, `info`'s
// lines and the messages that name an option all walk this table; the
// completion and the manual page are checked against it by a test.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "target/board/BoardConfig.h"

namespace splash::board {

struct FlashFaultKind {
    std::string_view key;     // under "faults" in board.json, and the name info shows
    std::string_view option;  // splash-board create's option
    std::string_view help;    // what the listed blocks do
    std::vector<std::uint32_t> FaultConfig::*blocks;
};

inline constexpr std::array<FlashFaultKind, 3> kFlashFaultKinds{{
    {"erase_fail", "--erase-fail", "blocks whose erase fails", &FaultConfig::erase_fail},
    {"write_fail", "--write-fail", "blocks whose programming fails", &FaultConfig::write_fail},
    {"status_fail", "--status-fail", "blocks whose status request is not served", &FaultConfig::status_fail},
}};

}  // namespace splash::board
