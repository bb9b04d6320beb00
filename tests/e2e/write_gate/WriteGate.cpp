// write_gate: becomes a program that stands still right after its Nth write
// of a file, until the test that started it has done what it came to do
// there (sent a signal, cut the power, closed the console).
//
//   write_gate <file> <writes>[.5] <report-fd> <go-fd> <program> [<argument>...]
//
// A test that only watches the file from outside sees the writes late: a test
// process waiting for the CPU sees several at once, or the end of the program
// first. The gate stops the writer itself. It execs the program in its own
// process, so that the test waits for the program as for any child and sees
// its exit status as an emulator reports it, under a seccomp filter that hands
// each pwrite64 of the program, and of every process it starts, to a
// supervisor the gate leaves behind. A write of another file goes on
// untouched. The supervisor counts the writes of <file> (its device and
// inode, however the program reached it) and lets them go on, except the
// <writes>th: that one it does itself, from the program's own open file and
// memory, and before it answers, it tells the test and waits. With
// <writes>.5 it holds the next write instead, halfway: only the first half of
// its bytes reach the file, as when the power fails while a block is being
// programmed, and the answer is that short count. Once the supervisor has
// taken a write, only a fatal signal ends the program's wait, so a signal sent
// then stays pending, as it would during a write to a disk, and no write is
// done twice. The writes reach the kernel as they are, so this holds the
// programs that run under an emulator, a checker or Wine too: their writes are
// the host's.
//
// On <report-fd>, lines ended by a newline:
//   "written <w>"  the <writes>th write of the file is done (<writes>.5: half
//                  of the next one); the program waits for one byte on <go-fd>;
//   "error <text>" the gate could not do its part; the program does not run.
// The report ends when the program has ended. The program's writes of the
// file are counted only up to <writes>; with 0, none is held.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef SECCOMP_FILTER_FLAG_WAIT_KILLABLE_RECV
#define SECCOMP_FILTER_FLAG_WAIT_KILLABLE_RECV (1UL << 5)
#endif

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "write_gate knows the host's system call ABI of x86-64 and AArch64 only"
#endif

int reportFd = -1;

void Report(const std::string& line) {
    const std::string text = line + "\n";
    // The test reads every line; a short write to a pipe of this size does not happen.
    if (::write(reportFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(1);
}

[[noreturn]] void Fail(const std::string& what) {
    Report("error " + what + ": " + std::strerror(errno));
    std::_Exit(1);
}

long Syscall(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
    return ::syscall(number, a, b, c, d);
}

// pwrite64 of the host's own ABI goes to the supervisor; everything else runs as it is.
std::vector<sock_filter> WriteFilter() {
    return {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
}

// One byte over a Unix socket, room for one descriptor beside it.
struct DescriptorMessage {
    DescriptorMessage() {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;

    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
};

// The filter, on this process from here on; its listener sent to the supervisor over `socket`.
void InstallFilter(int socket) {
    std::vector<sock_filter> filter = WriteFilter();
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Fail("cannot give up gaining privileges");
    long listener = Syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER,
                            SECCOMP_FILTER_FLAG_NEW_LISTENER | SECCOMP_FILTER_FLAG_WAIT_KILLABLE_RECV,
                            reinterpret_cast<long>(&program));
    if (listener < 0 && errno == EINVAL) {
        // A kernel before 5.19: a signal may then cut the wait for a held write short.
        listener = Syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER,
                           reinterpret_cast<long>(&program));
    }
    if (listener < 0) Fail("cannot install the write filter");
    DescriptorMessage sent;
    cmsghdr* header = CMSG_FIRSTHDR(&sent.message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    const int fd = static_cast<int>(listener);
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    if (::sendmsg(socket, &sent.message, 0) != 1) Fail("cannot hand the write filter to the supervisor");
    ::close(fd);
    ::close(socket);
}

int ReceiveListener(int socket) {
    DescriptorMessage received;
    if (::recvmsg(socket, &received.message, MSG_CMSG_CLOEXEC) != 1) return -1;
    const cmsghdr* header = CMSG_FIRSTHDR(&received.message);
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS) return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return fd;
}

// A descriptor of the writer's, as the gate's own: the same open file.
class TheirFile {
public:
    TheirFile(pid_t pid, int theirFd) {
        const long process = Syscall(__NR_pidfd_open, pid, 0);
        if (process < 0) return;
        fd_ = static_cast<int>(Syscall(__NR_pidfd_getfd, process, theirFd, 0));
        refused_ = fd_ < 0 && errno == EPERM;
        ::close(static_cast<int>(process));
    }
    ~TheirFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    TheirFile(const TheirFile&) = delete;
    TheirFile& operator=(const TheirFile&) = delete;
    int fd() const { return fd_; }
    // Not allowed to look into the writer.
    bool refused() const { return refused_; }
    bool Is(const struct stat& file) const {
        struct stat mine {};
        return fd_ >= 0 && ::fstat(fd_, &mine) == 0 && mine.st_dev == file.st_dev && mine.st_ino == file.st_ino;
    }

private:
    int fd_ = -1;
    bool refused_ = false;
};

// The write the program asked for, done here: its bytes read from its memory.
// Answers the write's result, or -errno.
long DoTheWrite(const seccomp_notif& request, int fd, bool half) {
    const auto size = static_cast<std::size_t>(request.data.args[2]) / (half ? 2 : 1);
    std::vector<char> bytes(size);
    std::size_t got = 0;
    while (got < size) {
        iovec mine{bytes.data() + got, size - got};
        iovec theirs{reinterpret_cast<void*>(request.data.args[1] + got), size - got};
        const ssize_t read = ::process_vm_readv(static_cast<pid_t>(request.pid), &mine, 1, &theirs, 1, 0);
        if (read <= 0) return got > 0 ? static_cast<long>(got) : -EFAULT;
        got += static_cast<std::size_t>(read);
    }
    const ssize_t put = ::pwrite(fd, bytes.data(), size, static_cast<off_t>(request.data.args[3]));
    return put < 0 ? -errno : static_cast<long>(put);
}

void Answer(int listener, const seccomp_notif& request, long result, bool goOn) {
    seccomp_notif_resp response{};
    response.id = request.id;
    if (goOn) {
        response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    } else if (result < 0) {
        response.error = static_cast<int>(result);
    } else {
        response.val = result;
    }
    // ENOENT: the writer is gone (killed while it waited), which is no fault of the gate's.
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response) != 0 && errno != ENOENT) Fail("cannot answer a write");
}

// The supervisor: answers the program's writes until the program has ended,
// and those of what it started until that has ended too.
[[noreturn]] void Supervise(int socket, int program, const struct stat& file, long writes, bool half,
                            const std::string& writesText, int goFd) {
    // It holds none of the test's streams, only the report, until the program's end.
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(nothing, fd);
    const int listener = ReceiveListener(socket);
    ::close(socket);
    if (listener < 0) std::_Exit(0);  // the gate said why, or died before the exec

    long seen = 0;
    bool ended = false;
    for (;;) {
        pollfd ready[2] = {{listener, POLLIN, 0}, {ended ? -1 : program, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            Fail("cannot wait");
        }
        if (ready[1].revents != 0) {
            // The program has ended: the test's report ends with it.
            ended = true;
            ::close(reportFd);
            ::close(goFd);
            ::close(program);
        }
        if ((ready[0].revents & POLLIN) == 0) {
            // No process is left under the filter.
            if ((ready[0].revents & (POLLHUP | POLLERR)) != 0) std::_Exit(0);
            continue;
        }
        seccomp_notif request{};
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
            if (errno == ENOENT || errno == EINTR) continue;  // the writer is gone already
            Fail("cannot take a write");
        }
        const TheirFile written(static_cast<pid_t>(request.pid), static_cast<int>(request.data.args[0]));
        // Then no write of the file would ever be seen, and the test would take the
        // program's end for a failure of its own.
        if (!ended && written.refused()) {
            errno = EPERM;
            Fail("not allowed to look at the files of process " + std::to_string(request.pid));
        }
        if (ended || seen >= writes || !written.Is(file) || ++seen < writes) {
            Answer(listener, request, 0, true);
            continue;
        }
        const long result = DoTheWrite(request, written.fd(), half);
        Report("written " + writesText);
        char go = 0;
        while (::read(goFd, &go, 1) < 0 && errno == EINTR) {
        }
        Answer(listener, request, result, false);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fputs("usage: write_gate <file> <writes>[.5] <report-fd> <go-fd> <program> [<argument>...]\n", stderr);
        return 2;
    }
    reportFd = std::atoi(argv[3]);
    const int goFd = std::atoi(argv[4]);
    const std::string writesText = argv[2];
    const bool half = writesText.ends_with(".5");
    const long writes = std::atol(argv[2]) + (half ? 1 : 0);
    // Neither is the program's.
    ::fcntl(reportFd, F_SETFD, FD_CLOEXEC);
    ::fcntl(goFd, F_SETFD, FD_CLOEXEC);
    struct stat file {};
    if (::stat(argv[1], &file) != 0) Fail(std::string("cannot look at ") + argv[1]);
    // This process becomes the program; the supervisor watches it end through this.
    const int program = static_cast<int>(Syscall(__NR_pidfd_open, ::getpid(), 0));
    if (program < 0) Fail("cannot watch the program");
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) Fail("cannot make a socket pair");

    // The supervisor is no child of the program's: it is left to the system,
    // and the program, which may wait for its own children, has none.
    const pid_t middle = ::fork();
    if (middle < 0) Fail("cannot fork");
    if (middle == 0) {
        ::close(sockets[0]);
        const pid_t supervisor = ::fork();
        if (supervisor == 0) Supervise(sockets[1], program, file, writes, half, writesText, goFd);
        // The program lets the supervisor, no ancestor of its, look into it.
        if (supervisor > 0 && ::write(sockets[1], &supervisor, sizeof supervisor) != sizeof supervisor) std::_Exit(1);
        std::_Exit(supervisor < 0 ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(middle, &status, 0) != middle || status != 0) Fail("cannot start the supervisor");
    ::close(sockets[1]);
    ::close(program);
    pid_t supervisor = 0;
    if (::read(sockets[0], &supervisor, sizeof supervisor) != sizeof supervisor) Fail("cannot learn the supervisor");
    // Where the kernel lets only a process's ancestors into it (Yama's ptrace scope 1), the
    // supervisor needs this; elsewhere the call is refused as unknown, which is no matter.
    ::prctl(PR_SET_PTRACER, supervisor, 0, 0, 0);
    InstallFilter(sockets[0]);
    // The report and the go-ahead close with the exec: from here on they are the supervisor's.
    ::execvp(argv[5], argv + 5);
    Fail(std::string("cannot start ") + argv[5]);
}
