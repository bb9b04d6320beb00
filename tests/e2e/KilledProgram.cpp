/*
 * Starts a program with its stdout on a pipe and steps in once a watched file has been modified
 * often enough, then reports how the program ended. The watch is set first; one loop then empties
 * the pipe, compares the count so far with the target, polls for the program's end and waits
 * briefly for more modifications. The pipe's reading end is non-blocking, and -1 in its descriptor
 * variable means it is already closed.
 */
#include "KilledProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "ChildProcess.h"

namespace splash::testing {

namespace {

class Inotify {
public:
    explicit Inotify(const std::filesystem::path& watched) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (fd_ < 0 || inotify_add_watch(fd_, watched.c_str(), IN_MODIFY) < 0) {
            throw std::runtime_error("cannot watch " + watched.string() + ": " + std::strerror(errno));
        }
    }
    ~Inotify() { ::close(fd_); }
    Inotify(const Inotify&) = delete;
    Inotify& operator=(const Inotify&) = delete;

    // Waits up to `timeoutMs` for modifications and answers how many came.
    int Wait(int timeoutMs) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0) return 0;
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        int count = 0;
        // Events vary in length, a fixed header plus len bytes of name, so each step advances by
        // both. A failed read gives -1 and the loop does not run.
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_MODIFY) ++count;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        return count;
    }

private:
    int fd_;
};

}  // namespace

KilledRun RunAndInterruptAfterWrites(const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env,
                                     const std::filesystem::path& watched, int writes, Interruption how) {
    std::vector<std::string> argv = ProgramArgv(program, args);
    std::vector<std::string> envp = ChildEnvironment(env);

    // Watching starts before the program does, so that no write goes unseen.
    Inotify inotify(watched);
    int outPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copy on descriptor 1 survives the exec, while both original pipe ends close there
    // because of O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = SpawnProgram(pid, argv, envp, actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    int out = outPipe[0];
    if (spawned != 0) {
        ::close(out);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }
    ::fcntl(out, F_SETFL, O_NONBLOCK);

    KilledRun run;
    // Reads until the pipe is empty for now (-1) or at its end (0). At the end it closes the
    // descriptor and sets it to -1, so later calls do nothing.
    const auto drain = [&run, &out] {
        char buffer[4096];
        ssize_t got = 0;
        while (out >= 0 && (got = ::read(out, buffer, sizeof buffer)) > 0) {
            run.out.append(buffer, static_cast<std::size_t>(got));
        }
        if (got == 0 && out >= 0) {
            ::close(out);
            out = -1;
        }
    };
    int status = 0;
    bool ended = false;
    // Emptying the pipe on each round keeps a talkative program from blocking on a full pipe
    // before it reaches its writes.
    while (!ended) {
        drain();
        // One wait can bring several modifications, so the count may pass the target: with 3
        // wanted, waits of 2 and 2 interrupt at 4. With 0 wanted this holds on the first round.
        if (!run.interrupted && run.writesSeen >= writes) {
            run.interrupted = true;
            if (how.closeOutput) {
                ::close(out);
                out = -1;
            } else {
                ::kill(pid, how.signal);
            }
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
        } else if (run.interrupted) {
            ::waitpid(pid, &status, 0);
            ended = true;
        } else {
            run.writesSeen += inotify.Wait(20);
        }
    }
    // Picks up modifications made between the last wait and the program's own end, without waiting
    // for more.
    if (!run.interrupted) run.writesSeen += inotify.Wait(0);
    // What the program wrote before it ended is all in the pipe now; read
    // without waiting for the pipe's end, which a process the program started
    // may hold open after it (under Wine, the desktop process).
    if (out >= 0) {
        drain();
        if (out >= 0) ::close(out);
    }
    // Just one of these two applies; the other field keeps its default, -1 or 0.
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.killed = run.signal == SIGKILL;
    return run;
}

}  // namespace splash::testing
