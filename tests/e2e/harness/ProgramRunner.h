// Runs one of the project's programs as a separate process and collects what it said.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace splash::testing {

struct ProgramResult {
    int exitCode = -1;  // -1 when the program did not exit normally
    int signal = 0;     // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// `program` with `args`; `env` entries replace or add to the environment
// (an empty value removes the variable).
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {});

// RunProgram with stderr on a terminal of its own, as where a person watches
// it (stdout stays a pipe): `err` is what the terminal was sent, byte for byte.
ProgramResult RunWithErrorsOnTerminal(const std::string& program, const std::vector<std::string>& args,
                                      const std::map<std::string, std::string>& env = {});

// RunProgram with stdout and stderr both on one terminal, as a program run
// at a prompt has them: `err` is what the terminal was sent by both, `out` empty.
ProgramResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env = {});

// RunProgram, and `signal` sent to the program as soon as its stderr holds
// `cue`: a program interrupted where it said it was (e.g. waiting for a busy
// board). Not sent when the program ends first.
ProgramResult RunAndSignalOnCue(const std::string& program, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env, const std::string& cue,
                                int signal);

class TestBoard;

// splash-update with `args` on `board` (SPLASH_BOARD set to it, beside `env`).
ProgramResult Update(const TestBoard& board, const std::vector<std::string>& args,
                     std::map<std::string, std::string> env = {});

// Update with stderr on a terminal (RunWithErrorsOnTerminal).
ProgramResult UpdateWatched(const TestBoard& board, const std::vector<std::string>& args,
                            std::map<std::string, std::string> env = {});

// Two runs started at once; both results once both have ended.
std::pair<ProgramResult, ProgramResult> RunTogether(const std::function<ProgramResult()>& first,
                                                    const std::function<ProgramResult()>& second);

// How many rounds a test of two programs at once runs: five, so that their
// starts fall differently against each other; two under a checker
// (valgrind), which slows both alike and looks at the memory of the paths the
// first rounds already take.
int RaceRounds();

}  // namespace splash::testing
