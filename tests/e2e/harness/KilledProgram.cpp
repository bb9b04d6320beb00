#include "KilledProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "ChildProcess.h"

namespace splash::testing {

namespace {

// The gate's report, read a line at a time.
class Report {
public:
    explicit Report(int fd) : fd_(fd) {}
    ~Report() { ::close(fd_); }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    int fd() const { return fd_; }

    // Reads what has come; answers false at the report's end.
    bool Read() {
        char buffer[256];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) return true;
        if (got <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
    // The next whole line, if one has come.
    bool NextLine(std::string& line) {
        const std::size_t end = pending_.find('\n');
        if (end == std::string::npos) return false;
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return true;
    }

private:
    int fd_;
    std::string pending_;
};

}  // namespace

KilledRun RunAndInterruptAfterWrites(const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env,
                                     const std::filesystem::path& watched, int writes, Interruption how) {
    // The gate becomes the program and holds it right after the write, until the interruption is done.
    std::vector<std::string> argv{SPLASH_TEST_WRITE_GATE, watched.string(),
                                  std::to_string(writes) + (how.midWrite ? ".5" : ""), "3", "4"};
    const std::vector<std::string> programArgv = ProgramArgv(program, args);
    argv.insert(argv.end(), programArgv.begin(), programArgv.end());
    std::vector<std::string> envp = ChildEnvironment(env);

    int outPipe[2];
    int reportPipe[2];
    int goPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(reportPipe, O_CLOEXEC) != 0 || ::pipe2(goPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    const std::string errorsTo = how.errorsTo.empty() ? "/dev/null" : how.errorsTo.string();
    posix_spawn_file_actions_addopen(&actions, 2, errorsTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, reportPipe[1], 3);
    posix_spawn_file_actions_adddup2(&actions, goPipe[0], 4);
    pid_t pid = 0;
    const int spawned = SpawnProgram(pid, argv, envp, actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(reportPipe[1]);
    ::close(goPipe[0]);
    int out = outPipe[0];
    Report report(reportPipe[0]);
    const int go = goPipe[1];
    if (spawned != 0) {
        ::close(out);
        ::close(go);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }
    ::fcntl(out, F_SETFL, O_NONBLOCK);

    KilledRun run;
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
    const auto interrupt = [&] {
        run.interrupted = true;
        if (how.act) {
            how.act();
        } else if (how.closeOutput) {
            drain();
            if (out >= 0) ::close(out);
            out = -1;
        } else {
            ::kill(pid, how.signal);
        }
    };
    if (writes == 0 && !how.midWrite) interrupt();
    // The report ends when the program has ended.
    std::string error;
    bool reporting = true;
    while (reporting) {
        // The program's output is read as it comes, so that it never waits for room in the pipe.
        pollfd ready[2] = {{report.fd(), POLLIN, 0}, {out, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
        if (ready[1].revents != 0) drain();
        if (ready[0].revents == 0) continue;
        reporting = report.Read();
        std::string line;
        while (report.NextLine(line)) {
            if (line.starts_with("written ") && !run.interrupted) {
                interrupt();
                const char byte = 0;
                if (::write(go, &byte, 1) != 1) error = "cannot let the program go on";
            } else if (error.empty()) {
                error = line;
            }
        }
    }
    ::close(go);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!error.empty()) {
        if (out >= 0) ::close(out);
        throw std::runtime_error("the write gate for " + programArgv[0] + ": " + error);
    }
    // What the program wrote before it ended is all in the pipe now; read
    // without waiting for the pipe's end, which a process the program started
    // may hold open after it (under Wine, the desktop process).
    if (out >= 0) {
        drain();
        if (out >= 0) ::close(out);
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.killed = run.signal == SIGKILL;
    return run;
}

}  // namespace splash::testing
