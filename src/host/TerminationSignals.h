// What a signal may interrupt. A console that goes away or a Ctrl-C must never
// stop a flash write part-way: the picture would be neither the old one nor
// the new one.
#pragma once

namespace splash::host {

// A closed console pipe is no reason to stop: writing to it just fails.
// Called once at start.
void IgnoreBrokenPipes();

// From the first change of the flash on, SIGINT, SIGTERM and SIGHUP are held
// back, pending. Idempotent.
void HoldTerminationSignals();

// The update has ended and said so: a held signal now takes effect and ends
// the program as it would have when it came.
void DeliverHeldSignals();

}  // namespace splash::host
