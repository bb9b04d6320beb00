/*
 * Passes strace to the ordinary program runners as the program to start, with the leak check
 * switched off in the environment handed on.
 */
#include "UnderStrace.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "ChildProcess.h"

namespace splash::testing {

namespace {

constexpr const char* kStrace = "/usr/bin/strace";

}  // namespace

// The first reason that applies is returned. The run functions below do not ask this themselves,
// so the caller has to.
std::string WhyNoStrace() {
    if (std::strlen(SPLASH_TEST_EMULATOR) > 0) return "the program runs under an emulator";
    if (UnderTestWrapper()) return "the program runs under a wrapper";
    if (::access(kStrace, X_OK) != 0) return "no strace";
    return "";
}

namespace {

// The leak check of a sanitized build cannot run under ptrace; the rest of its checks can.
std::map<std::string, std::string> WithoutLeakCheck(std::map<std::string, std::string> env) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Put last because a later option overrides an earlier one: halt_on_error=1 becomes
    // halt_on_error=1:detect_leaks=0. The base is this process's own variable; an ASAN_OPTIONS
    // entry in `env` is replaced.
    env["ASAN_OPTIONS"] = (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") + "detect_leaks=0";
    return env;
}

}  // namespace

ProgramResult RunUnderStrace(const std::vector<std::string>& args, std::map<std::string, std::string> env) {
    return RunProgram(kStrace, args, WithoutLeakCheck(std::move(env)));
}

ProgramResult RunUnderStraceWithErrorsOnTerminal(const std::vector<std::string>& args,
                                                 std::map<std::string, std::string> env) {
    return RunWithErrorsOnTerminal(kStrace, args, WithoutLeakCheck(std::move(env)));
}

}  // namespace splash::testing
