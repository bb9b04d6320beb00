// What every program the tests start shares: its argument vector and environment.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace splash::testing {

// `program` with `args`, run through the cross build's emulator when there is
// one, and under SPLASH_TEST_WRAPPER (a checker such as valgrind) when it is set.
std::vector<std::string> ProgramArgv(const std::string& program, const std::vector<std::string>& args);

// Whether the programs run under SPLASH_TEST_WRAPPER. A test that takes away
// what the wrapper itself needs (valgrind will not start without stderr, and
// keeps the last real-time signal for itself) skips then.
bool UnderTestWrapper();

// The environment of the child: ours, with `changes` applied (an empty value
// removes the variable).
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& changes);

// posix_spawnp of `argv` with `envp` and the streams that `actions` set up, the
// program starting with every signal at its default action and none blocked.
// A program keeps across exec the signals its starter ignores, and a test
// runner started in the background of a script ignores SIGINT and SIGQUIT,
// one under nohup SIGHUP: the tests of what a signal does to the program would
// otherwise pass or fail with how their runner was started. Answers
// posix_spawnp's result.
int SpawnProgram(pid_t& pid, std::vector<std::string>& argv, std::vector<std::string>& envp,
                 const posix_spawn_file_actions_t& actions);

}  // namespace splash::testing
