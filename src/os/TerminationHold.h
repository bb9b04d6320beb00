// What may interrupt the programs. A console that goes away, a Ctrl-C or
// anything else that would end a program must never stop a flash write, or
// the swap of a board for a new one, part-way: the picture would be neither
// the old one nor the new one. So from the first change on, whatever would
// end the program is held back until the work has said how it ended.
//
// Before that, an interruption ends the program at once, and always as an
// interrupted program ends: never with exit 0, as if the work had been done.
// The programs take that over as the first thing they do (WatchTermination),
// so that no default of the host decides it; under Wine, a console program's
// Ctrl+C ends it with exit 0 by default.
//
// What is taken over:
//
// POSIX: every signal whose default ends the program and that can be caught
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
// SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR, SIGIO, SIGSTKFLT, the real-time
// signals). A signal the program was started with ignored (nohup, a
// background job), or that something else handles already, is left as it
// is. Not taken: the signals that tell of a fault of the program itself
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS), which must not
// let it go on writing, and SIGKILL and SIGSTOP, which cannot be. The
// handler is async-signal-safe, and a signal may land on any thread (the
// dialog's toolkit runs threads of its own).
//
// Windows: Ctrl+C, Ctrl+Break, the console's close, logoff and shutdown.
// A close, logoff or shutdown is held only as long as Windows waits for a
// program to end on it (5 s by default; it ends the program itself then).
#pragma once

namespace splash::os {

// From now on, until HoldTermination, what would end the program ends it at
// once with the interrupted status: on POSIX it dies by the same signal with
// the signal's default action (a shell sees 128 + its number, 130 for
// SIGINT); on Windows it exits with STATUS_CONTROL_C_EXIT, the code Windows
// gives a console program ended by Ctrl+C. Idempotent; HoldTermination and
// DeliverHeldTermination leave it in force.
void WatchTermination();

// From now on what would end the program is held back: one that comes is
// noted, on whichever thread it lands, and the work goes on. Idempotent.
// Takes over termination first if WatchTermination has not.
void HoldTermination();

// The work has ended and said so: one that came while held now ends the
// program, as it would have ended it when it came; from now on one that
// comes ends it at once again. Nothing held is nothing to do.
void DeliverHeldTermination();

}  // namespace splash::os
