#include "ProgramRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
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

// A pseudo-terminal for the program's stderr: [0] the end the test reads,
// [1] the terminal the program writes to. Raw, so that what the program
// writes arrives as it is (no "\r" put before each "\n").
void OpenTerminal(int ends[2]) {
    ends[0] = posix_openpt(O_RDWR | O_NOCTTY);
    if (ends[0] < 0 || grantpt(ends[0]) != 0 || unlockpt(ends[0]) != 0) throw std::runtime_error("no pseudo-terminal");
    ends[1] = open(ptsname(ends[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode{};
    if (ends[1] < 0 || tcgetattr(ends[1], &mode) != 0) throw std::runtime_error("no pseudo-terminal");
    cfmakeraw(&mode);
    if (tcsetattr(ends[1], TCSANOW, &mode) != 0) throw std::runtime_error("pseudo-terminal not raw");
    // No other program the tests start meanwhile keeps an end open, so that
    // the reading ends with this program.
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
}

// Where the program's stderr goes, and with it, for Shared, its stdout.
enum class ErrorStream { Pipe, Terminal, SharedTerminal };

// RunProgram, with `onOutput` told each time more output has come.
ProgramResult RunWatched(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env,
                         const std::function<void(pid_t, const ProgramResult&)>& onOutput,
                         ErrorStream errorStream = ErrorStream::Pipe) {
    std::vector<std::string> argv = ProgramArgv(program, args);
    std::vector<std::string> envp = ChildEnvironment(env);

    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) throw std::runtime_error("pipe failed");
    if (errorStream != ErrorStream::Pipe) {
        OpenTerminal(errPipe);
    } else if (pipe(errPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errorStream == ErrorStream::SharedTerminal) {
        // The pipe stays empty, and ends with the program.
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 1);
        posix_spawn_file_actions_addclose(&actions, outPipe[1]);
    } else {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    }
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

ProgramResult RunWithErrorsOnTerminal(const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env) {
    return RunWatched(program, args, env, {}, ErrorStream::Terminal);
}

ProgramResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env) {
    return RunWatched(program, args, env, {}, ErrorStream::SharedTerminal);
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

ProgramResult UpdateWatched(const TestBoard& board, const std::vector<std::string>& args,
                            std::map<std::string, std::string> env) {
    env.emplace("SPLASH_BOARD", board.boardEnv());
    return RunWithErrorsOnTerminal(SplashUpdateProgram(), args, env);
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
