// Runs a program and pulls the plug on it: SIGKILL once a watched file has
// been written to a given number of times, as a power cut would land in the
// middle of the program's work.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace splash::testing {

struct KilledRun {
    bool killed = false;    // SIGKILL ended it; false when it finished first
    int exitCode = -1;      // when it finished on its own
    int writesSeen = 0;     // modifications of the watched file seen before the kill
};

// Starts `program` with `args` and `env` (as RunProgram takes them; its
// output goes nowhere) and kills it as soon as `watched` has been modified
// `writes` times; with `writes` 0, at once after it starts. The kill lands
// where the program stands when the count is seen, which may be a write or
// two later.
KilledRun RunAndKillAfterWrites(const std::string& program, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env,
                                const std::filesystem::path& watched, int writes);

}  // namespace splash::testing
