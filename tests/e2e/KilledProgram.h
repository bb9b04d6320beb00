// Runs a program and interrupts it in the middle of its work: once a watched
// file has been written to a given number of times, it sends a signal (SIGKILL
// for a power cut) or closes the program's standard output, as a console
// that goes away would.
#pragma once

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace splash::testing {

struct Interruption {
    int signal = SIGKILL;       // sent at the interruption, unless closing the output
    bool closeOutput = false;   // instead: the reading end of stdout's pipe is closed
};

struct KilledRun {
    bool interrupted = false;  // the interruption came before the program ended
    bool killed = false;       // SIGKILL ended it
    int exitCode = -1;         // when it ended on its own, by exit
    int signal = 0;            // when a signal ended it
    int writesSeen = 0;        // modifications of the watched file seen before the interruption
    std::string out;           // stdout, as far as it was read
};

// Starts `program` with `args` and `env` (as RunProgram takes them; stderr
// goes nowhere) and interrupts it as soon as `watched` has been modified
// `writes` times; with `writes` 0, at once after it starts. The interruption
// lands where the program stands when the count is seen, which may be a
// write or two later.
KilledRun RunAndInterruptAfterWrites(const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env,
                                     const std::filesystem::path& watched, int writes,
                                     Interruption how = {});

// A power cut: SIGKILL after `writes` modifications.
inline KilledRun RunAndKillAfterWrites(const std::string& program, const std::vector<std::string>& args,
                                       const std::map<std::string, std::string>& env,
                                       const std::filesystem::path& watched, int writes) {
    return RunAndInterruptAfterWrites(program, args, env, watched, writes);
}

}  // namespace splash::testing
