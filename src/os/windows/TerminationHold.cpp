// Termination on Windows: a console control handler of our own, which ends
// the program at once or notes the event, as the state says.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "os/TerminationHold.h"

namespace splash::os {

namespace {

// One word, so that the handler's thread and the work's own calls never see
// half a change.
enum class State { Watching, Held, HeldAndCame };
std::atomic<State> state{State::Watching};

// Signalled while nothing is held: what a closing console's handler waits for.
HANDLE workEnded = nullptr;

// The code an interrupted console program ends with, as Windows' own handler
// ends it (Wine's ends it with 0, which would say the work was done).
[[noreturn]] void EndInterrupted() { ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT)); }

// Whether the event is held; when nothing is held, it ends the program here.
bool Held() {
    State expected = State::Held;
    if (state.compare_exchange_strong(expected, State::HeldAndCame)) return true;
    if (expected == State::HeldAndCame) return true;
    EndInterrupted();
}

// Runs on a thread of its own that the console starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            Held();
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Windows ends the process once this returns, or once the time it
            // gives the event is up (5 s unless the system is set otherwise):
            // until then, the end waits here for the work's.
            Held();
            ::WaitForSingleObject(workEnded, INFINITE);
            return TRUE;
        default:
            return FALSE;
    }
}

bool watching = false;

}  // namespace

void WatchTermination() {
    if (watching) return;
    watching = true;
    workEnded = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void HoldTermination() {
    WatchTermination();
    // Reset before the state says held, so that a close that comes then waits.
    if (state.load() == State::Watching) ::ResetEvent(workEnded);
    State expected = State::Watching;
    state.compare_exchange_strong(expected, State::Held);
}

void DeliverHeldTermination() {
    const State was = state.exchange(State::Watching);
    if (was == State::Watching) return;
    ::SetEvent(workEnded);
    if (was == State::HeldAndCame) {
        std::fflush(nullptr);
        EndInterrupted();
    }
}

}  // namespace splash::os
