// Runs a program and interrupts it in the middle of its work: right after its
// given number of writes of a watched file, it sends a signal (SIGKILL for a
// power cut) or closes the program's standard output, as a console that goes
// away would. The program stands still from the end of that write until the
// interruption is done (the write gate holds it), so the interruption lands
// there, however slowly either side is scheduled.
#pragma once

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace splash::testing {

struct Interruption {
    int signal = SIGKILL;       // sent at the interruption, unless closing the output
    bool closeOutput = false;   // instead: the reading end of stdout's pipe is closed
    bool midWrite = false;      // halfway through the write after the counted ones:
                                // half its bytes reach the file, the program is told they all did
    std::function<void()> act{};  // instead of a signal: done by the test while the program is held
    std::filesystem::path errorsTo{};  // where stderr goes, when given
};

struct KilledRun {
    bool interrupted = false;  // the interruption came before the program ended
    bool killed = false;       // SIGKILL ended it
    int exitCode = -1;         // when it ended on its own, by exit
    int signal = 0;            // when a signal ended it
    std::string out;           // stdout, as far as it was read
};

// Starts `program` with `args` and `env` (as RunProgram takes them; stderr
// goes to `how.errorsTo`, else nowhere) and interrupts it right after its `writes`th write of
// `watched` (with `how.midWrite`, halfway through the next one); with `writes`
// 0 and no `midWrite`, at once after it starts. A program that writes the file
// fewer times ends uninterrupted.
KilledRun RunAndInterruptAfterWrites(const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env,
                                     const std::filesystem::path& watched, int writes,
                                     Interruption how = {});

// A power cut: SIGKILL after `writes` writes, or halfway through the next one.
inline KilledRun RunAndKillAfterWrites(const std::string& program, const std::vector<std::string>& args,
                                       const std::map<std::string, std::string>& env,
                                       const std::filesystem::path& watched, int writes, bool midWrite = false) {
    return RunAndInterruptAfterWrites(program, args, env, watched, writes, {SIGKILL, false, midWrite});
}

}  // namespace splash::testing
