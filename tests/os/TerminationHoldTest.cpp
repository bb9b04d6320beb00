// Watched and held signals, in a process of their own each (death tests):
// what the update's end-to-end tests cannot aim at, a signal that lands on a
// thread other than the one that holds them, one the program was started with
// ignored or that something else handles, and each kind of signal before
// anything is held.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "os/TerminationHold.h"

namespace splash::os {
namespace {

// The dialog's toolkit starts threads before any update holds the signals;
// a signal the kernel hands to one of them must be held all the same.
TEST(TerminationSignalsDeathTest, ASignalThatLandsOnAnotherThreadIsHeldUntilDelivered) {
    EXPECT_EXIT(
        {
            std::promise<void> held;
            std::thread other([go = held.get_future()]() mutable {
                go.wait();
                ::raise(SIGUSR1);  // this thread's own: handled before raise returns
            });
            HoldTermination();
            held.set_value();
            other.join();
            std::fputs("still running after the signal\n", stderr);
            DeliverHeldTermination();
            std::fputs("ran on after the delivery\n", stderr);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGUSR1), "still running after the signal\n$");
}

// `nohup` and a shell's background job start a program with some ignored.
TEST(TerminationSignalsDeathTest, ASignalIgnoredSinceTheStartStaysIgnored) {
    EXPECT_EXIT(
        {
            ::signal(SIGHUP, SIG_IGN);
            HoldTermination();
            ::raise(SIGHUP);
            DeliverHeldTermination();
            ::raise(SIGHUP);
            std::fputs("ran on\n", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "ran on\n");
}

struct SignalCase {
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class WatchedSignal : public ::testing::TestWithParam<SignalCase> {};

// Before the first flash change nothing is held: the signal ends the program
// as its default action would (a shell sees 128 + its number), at once.
TEST_P(WatchedSignal, EndsTheProgramAtOnceWhileNothingIsHeld) {
    const int number = GetParam().signal;
    EXPECT_EXIT(
        {
            WatchTermination();
            ::raise(number);
            std::fputs("ran on after the signal\n", stderr);
            std::exit(0);
        },
        ::testing::KilledBySignal(number), "^$");
}

// Once the work has ended and said so, the next one ends the program at once again.
TEST_P(WatchedSignal, EndsTheProgramAtOnceAgainOnceTheHeldWorkIsDone) {
    const int number = GetParam().signal;
    EXPECT_EXIT(
        {
            WatchTermination();
            HoldTermination();
            DeliverHeldTermination();
            std::fputs("delivered with nothing held\n", stderr);
            ::raise(number);
            std::fputs("ran on after the signal\n", stderr);
            std::exit(0);
        },
        ::testing::KilledBySignal(number), "^delivered with nothing held\n$");
}

INSTANTIATE_TEST_SUITE_P(TerminationSignalsDeathTest, WatchedSignal,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP}, SignalCase{"SIGUSR2", SIGUSR2},
                                           SignalCase{"SIGRTMIN", SIGRTMIN}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// The dialog's toolkit may take a signal on a thread of its own while the
// program idles: it ends the program as on the main thread.
TEST(TerminationSignalsDeathTest, ASignalOnAnotherThreadEndsTheProgramAtOnceWhileNothingIsHeld) {
    EXPECT_EXIT(
        {
            WatchTermination();
            std::thread other([] { ::raise(SIGTERM); });
            other.join();
            std::fputs("ran on after the signal\n", stderr);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "^$");
}

// A signal held, then a second of another kind: the first ends the program,
// as it came first.
TEST(TerminationSignalsDeathTest, TheFirstOfTwoHeldSignalsEndsTheProgram) {
    EXPECT_EXIT(
        {
            WatchTermination();
            HoldTermination();
            ::raise(SIGUSR2);
            ::raise(SIGTERM);
            std::fputs("held both\n", stderr);
            DeliverHeldTermination();
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGUSR2), "^held both\n$");
}

volatile sig_atomic_t ownHandlerRan = 0;

// A handler that something else set before (a library, the caller) is theirs.
TEST(TerminationSignalsDeathTest, ASignalHandledBySomethingElseIsLeftToIt) {
    EXPECT_EXIT(
        {
            ::signal(SIGUSR1, [](int) { ownHandlerRan = 1; });
            WatchTermination();
            ::raise(SIGUSR1);
            std::fputs(ownHandlerRan == 1 ? "its own handler ran\n" : "its own handler did not run\n", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^its own handler ran\n$");
}

}  // namespace
}  // namespace splash::os
