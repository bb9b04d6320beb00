#include "ProgramRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <future>
#include <stdexcept>

#include "ChildProcess.h"
#include "TestBoard.h"

namespace splash::testing {

namespace {

// RunProgram, with `onOutput` told each time more output has come.
ProgramResult RunWatched(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env,
                         const std::function<void(pid_t, const ProgramResult&)>& onOutput) {
    std::vector<std::string> argv = ProgramArgv(program, args);
    std::vector<std::string> envp = ChildEnvironment(env);

    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    pid_t pid = 0;
    const int spawned = SpawnProgram(pid, argv, envp, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }

    ProgramResult result;
    std::array<pollfd, 2> fds{{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}};
    std::string* sinks[2] = {&result.out, &result.err};
    // The output is what the program wrote before it ended. A process it started
    // may hold the pipes open after it (under Wine, the desktop process that the
    // first program using windows starts inherits them and outlives it), so the
    // reading ends once the program has ended and its pipes hold nothing more.
    int status = 0;
    bool ended = false;
    int open = 2;
    while (open > 0) {
        const int ready = poll(fds.data(), fds.size(), ended ? 0 : 50);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) {
            if (ended) break;
            ended = waitpid(pid, &status, WNOHANG) == pid;
            continue;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t got = read(fds[i].fd, buffer, sizeof(buffer));
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
                if (onOutput && !ended) onOutput(pid, result);
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    if (!ended) waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env) {
    return RunWatched(program, args, env, {});
}

ProgramResult RunAndSignalOnCue(const std::string& program, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env, const std::string& cue, int signal) {
    bool sent = false;
    return RunWatched(program, args, env, [&](pid_t pid, const ProgramResult& sofar) {
        if (sent || sofar.err.find(cue) == std::string::npos) return;
        sent = true;
        ::kill(pid, signal);
    });
}

ProgramResult Update(const TestBoard& board, const std::vector<std::string>& args,
                     std::map<std::string, std::string> env) {
    env.emplace("SPLASH_BOARD", board.boardEnv());
    return RunProgram(SplashUpdateProgram(), args, env);
}

std::pair<ProgramResult, ProgramResult> RunTogether(const std::function<ProgramResult()>& first,
                                                    const std::function<ProgramResult()>& second) {
    auto a = std::async(std::launch::async, first);
    auto b = std::async(std::launch::async, second);
    ProgramResult ra = a.get();
    return {std::move(ra), b.get()};
}

int RaceRounds() { return UnderTestWrapper() ? 2 : 5; }

}  // namespace splash::testing
