#include "host/TerminationSignals.h"

#include <signal.h>

namespace splash::host {

namespace {

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

void HoldTerminationSignals() {
    // Blocked, not ignored: a signal that comes meanwhile stays pending.
    const sigset_t set = TerminationSet();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

void DeliverHeldSignals() {
    const sigset_t set = TerminationSet();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace splash::host
