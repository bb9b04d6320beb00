// Termination on POSIX: a handler of our own for each signal that would end
// the program, which ends it at once or notes the signal, as the state says.
#include "os/TerminationHold.h"

#include <signal.h>

#include <atomic>
#include <vector>

namespace splash::os {

namespace {

// The signals whose default action ends the process, less those that report
// a fault of the program and the two that cannot be caught.
std::vector<int> TerminationSignalNumbers() {
    std::vector<int> numbers{SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                             SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
#ifdef SIGPWR
    numbers.push_back(SIGPWR);
#endif
#ifdef SIGPOLL
    numbers.push_back(SIGPOLL);  // SIGIO on Linux
#endif
#ifdef SIGSTKFLT
    numbers.push_back(SIGSTKFLT);
#endif
#ifdef SIGLOST
    numbers.push_back(SIGLOST);
#endif
#ifdef SIGEMT
    numbers.push_back(SIGEMT);
#endif
#ifdef SIGRTMIN
    // Those the C library keeps for itself lie below SIGRTMIN.
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) numbers.push_back(number);
#endif
    return numbers;
}

// One word, so that a signal on any thread and the work's own calls never
// see half a change: kWatching, kHeld, or, held, the first signal that came.
// Lock-free, and so safe in a signal handler, where a volatile sig_atomic_t
// would not be safe across threads.
constexpr int kWatching = -1;
constexpr int kHeld = 0;
std::atomic<int> state{kWatching};
static_assert(std::atomic<int>::is_always_lock_free);

// The signal's own default again, and the signal once more: in the handler
// it is blocked until the handler returns and lands then; elsewhere at once.
// sigaction and raise only, both async-signal-safe.
void EndAsTheSignalWould(int number) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(number, &byDefault, nullptr);
    ::raise(number);
}

void OnTermination(int number) {
    int expected = kHeld;
    if (state.compare_exchange_strong(expected, number)) return;  // held: noted
    if (expected != kWatching) return;                             // held, and one noted before it
    EndAsTheSignalWould(number);
}

bool watching = false;

}  // namespace

void WatchTermination() {
    if (watching) return;
    watching = true;
    // A handler rather than a blocked mask: a mask holds only the thread that
    // sets it, and the dialog's toolkit runs threads of its own.
    struct sigaction ours {};
    ours.sa_handler = OnTermination;
    sigfillset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    for (const int number : TerminationSignalNumbers()) {
        struct sigaction before {};
        if (::sigaction(number, nullptr, &before) != 0) continue;
        // Ignored since the start (nohup, a background job) or handled by
        // someone else: left as it is.
        if ((before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL) continue;
        ::sigaction(number, &ours, nullptr);
    }
}

void HoldTermination() {
    WatchTermination();
    int expected = kWatching;
    state.compare_exchange_strong(expected, kHeld);
}

void DeliverHeldTermination() {
    const int noted = state.exchange(kWatching);
    if (noted > 0) EndAsTheSignalWould(noted);
}

}  // namespace splash::os
