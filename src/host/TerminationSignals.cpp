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

// Whether they are held now. Every flash change asks to hold them, and only
// the first of an update needs to reach the kernel.
bool held = false;

}  // namespace

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

void HoldTerminationSignals() {
    if (held) return;
    // Blocked, not ignored: a signal that comes meanwhile stays pending.
    const sigset_t set = TerminationSet();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    held = true;
}

void DeliverHeldSignals() {
    held = false;
    const sigset_t set = TerminationSet();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace splash::host
