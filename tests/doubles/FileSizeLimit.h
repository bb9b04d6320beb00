// While it lives, a write past `bytes` in one file fails with EFBIG, as a full
// disk or a failing flush fails a write, without filling any disk. The limit
// and the ignored SIGXFSZ are inherited by a program started meanwhile.
// Windows has no such limit: a test that needs one skips itself there
// (SPLASH_SKIP_ON_WINDOWS(kNoFileSizeLimit)).
#pragma once

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace splash::testing {

inline constexpr const char* kNoFileSizeLimit = "no file size limit (RLIMIT_FSIZE) to make a write fail";

#ifndef _WIN32
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};
#else
// Nothing to limit with: only so that the tests that skip compile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long) {}
};
#endif

}  // namespace splash::testing
