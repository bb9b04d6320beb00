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

KilledRun RunAndKillAfterWrites(const std::string& program, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env,
                                const std::filesystem::path& watched, int writes) {
    std::vector<std::string> argv = ProgramArgv(program, args);
    std::vector<std::string> envp = ChildEnvironment(env);

    // Watching starts before the program does, so that no write goes unseen.
    Inotify inotify(watched);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    auto argvPtrs = CStringPointers(argv);
    auto envPtrs = CStringPointers(envp);
    const int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, argvPtrs.data(), envPtrs.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));

    KilledRun run;
    int status = 0;
    for (;;) {
        if (run.writesSeen >= writes) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // It finished before the count was reached: no power cut this time.
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.writesSeen += inotify.Wait(0);
            return run;
        }
        run.writesSeen += inotify.Wait(20);
    }
    ::waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace splash::testing
