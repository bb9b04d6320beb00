#include "ChildProcess.h"

#include "ProgramUnderTest.h"

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>

extern char** environ;

namespace splash::testing {

namespace {

// The null-terminated pointer array that posix_spawn takes; valid while `strings` lives.
std::vector<char*> CStringPointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::vector<std::string> ProgramArgv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = ProgramStart(program);
    // A cross-built program runs through the emulator that CMake names.
#ifdef SPLASH_TEST_EMULATOR
    if (std::strlen(SPLASH_TEST_EMULATOR) > 0) argv.insert(argv.begin(), SPLASH_TEST_EMULATOR);
#endif
    if (const char* wrapper = std::getenv("SPLASH_TEST_WRAPPER")) {
        std::istringstream words(wrapper);
        const std::vector<std::string> prefix{std::istream_iterator<std::string>(words), {}};
        argv.insert(argv.begin(), prefix.begin(), prefix.end());
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

bool UnderTestWrapper() {
    const char* wrapper = std::getenv("SPLASH_TEST_WRAPPER");
    return wrapper != nullptr && *wrapper != '\0';
}

std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (changes.count(text.substr(0, text.find('='))) == 0) result.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) result.push_back(name + "=" + value);
    }
    return result;
}

int SpawnProgram(pid_t& pid, std::vector<std::string>& argv, std::vector<std::string>& envp,
                 const posix_spawn_file_actions_t& actions) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    auto argvPointers = CStringPointers(argv);
    auto envPointers = CStringPointers(envp);
    const int spawned =
        posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, argvPointers.data(), envPointers.data());
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

}  // namespace splash::testing
