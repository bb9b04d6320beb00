// splash-update interrupted mid-write by a signal or by a console that goes
// away: the write goes on to its end, the update says how it ended, and only
// then does a held signal end the program. The boot loader shows the new
// picture; never a mix. Interrupted before its first flash change, it ends
// at once, as interrupted, and writes nothing. Of the Windows console's
// events, Wine lets a Unix parent send the Windows program Ctrl+C alone (as
// SIGINT); Ctrl+Break, the console's close, logoff and shutdown it offers no
// way to send, and they are held by the same handler as Ctrl+C.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <map>
#include <string>

#include "harness/ChildProcess.h"
#include "harness/KilledProgram.h"
#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/SplashShown.h"
#include "harness/TestBoard.h"

namespace splash::testing {
namespace {

// Sixteen writes of the image, an erase and a program for each block.
constexpr std::uint32_t kPicturePieces = 8;
const std::string kDone = "#\nUpdate is done, reset the system please.\n";

class Interrupted : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = MakePicture(kPicturePieces * kBlock - 300, 1);
        board_.PutFile("logo.bmp", old_);
        ASSERT_EQ(RunProgram(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"}, env_).exitCode, 0);
        new_ = MakePicture(kPicturePieces * kBlock - 300, 2);
        board_.PutFile("logo.bmp", new_);
    }

    // Interrupted after the header block's erase and four blocks more, halfway through the write.
    KilledRun RunInterrupted(Interruption how) {
        return RunAndInterruptAfterWrites(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"}, env_, board_.image(),
                                          9, how);
    }

    static bool EndsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    TestBoard board_{{64, 64, 2048, 64}, ""};
    std::map<std::string, std::string> env_{{"SPLASH_BOARD", board_.boardEnv()}};
    std::vector<std::uint8_t> old_;
    std::vector<std::uint8_t> new_;
};

struct SignalCase {
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class HeldSignals : public Interrupted, public ::testing::WithParamInterface<SignalCase> {
protected:
    void SetUp() override {
        if (GetParam().signal != SIGINT) {
            SKIP_FOR_WINDOWS_PROGRAM("Windows has no such signal to hold; what Wine does with it is Wine's");
        }
        if (GetParam().signal == SIGRTMAX && std::strlen(SPLASH_TEST_EMULATOR) > 0) {
            GTEST_SKIP() << "the emulator keeps the host's last real-time signal for itself";
        }
        if (GetParam().signal == SIGRTMAX && UnderTestWrapper()) {
            GTEST_SKIP() << "the checker the programs run under keeps the last real-time signal for itself";
        }
        // The program inherits the limit: a signal that dumps a core leaves no file behind.
        const rlimit noCore{0, 0};
        ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
        Interrupted::SetUp();
    }
};

TEST_P(HeldSignals, WaitUntilTheUpdateHasEndedAndThenEndTheProgram) {
    const KilledRun run = RunInterrupted({GetParam().signal, false});
    ASSERT_TRUE(run.interrupted) << "the update ended before the signal was sent";
    if (UpdateIsWindowsProgram()) {
        // Wine hands a SIGINT to a console program as Ctrl+C. Held, it ends the program
        // afterwards as an interrupted console program ends, STATUS_CONTROL_C_EXIT
        // (0xC000013A), of which a Unix parent sees the low byte.
        EXPECT_EQ(run.exitCode, 0x3A) << "signal " << run.signal;
    } else {
        EXPECT_EQ(run.signal, GetParam().signal) << "exit code " << run.exitCode;
    }
    EXPECT_TRUE(EndsWith(run.out, kDone)) << run.out;
    EXPECT_EQ(SplashShown(board_, old_, new_), Shown::New);
}

// Every kind of signal that ends a program by default and can be caught;
// SIGQUIT, SIGXCPU and SIGXFSZ would dump a core as well.
INSTANTIATE_TEST_SUITE_P(InterruptedUpdate, HeldSignals,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGHUP", SIGHUP}, SignalCase{"SIGQUIT", SIGQUIT},
                                           SignalCase{"SIGUSR1", SIGUSR1}, SignalCase{"SIGUSR2", SIGUSR2},
                                           SignalCase{"SIGALRM", SIGALRM}, SignalCase{"SIGVTALRM", SIGVTALRM},
                                           SignalCase{"SIGPROF", SIGPROF}, SignalCase{"SIGXCPU", SIGXCPU},
                                           SignalCase{"SIGXFSZ", SIGXFSZ}, SignalCase{"SIGPWR", SIGPWR},
                                           SignalCase{"SIGIO", SIGIO}, SignalCase{"SIGRTMIN", SIGRTMIN},
                                           SignalCase{"SIGRTMAX", SIGRTMAX}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST_F(Interrupted, SignalBeforeTheFirstEraseEndsTheProgramAtOnce) {
    const KilledRun run = RunAndInterruptAfterWrites(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"}, env_,
                                                     board_.image(), 0, {SIGTERM, false});
    // It may land before the program has done anything, or after the first
    // erase, when it is held; either way no mix is left.
    ASSERT_TRUE(run.interrupted);
    EXPECT_EQ(run.signal, SIGTERM);
    const Shown shown = SplashShown(board_, old_, new_);
    EXPECT_TRUE(shown == Shown::Old || shown == Shown::New) << ShownName(shown);
}

// Before its first flash change the program has nothing to hold: interrupted
// while it waits for a board that another update holds, it ends at once as
// an interrupted program ends, having run none of its update, and the other
// update's picture is the one shown. Under Wine the program's Ctrl+C ended it
// with exit 0, which says the picture was written.
class InterruptedWhileWaiting : public ::testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override {
        if (GetParam().signal != SIGINT) {
            SKIP_FOR_WINDOWS_PROGRAM("Windows has no such signal; what Wine does with it is Wine's");
        }
        const rlimit noCore{0, 0};
        ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
    }
};

TEST_P(InterruptedWhileWaiting, EndsAtOnceAsInterruptedWithNothingWritten) {
    TestBoard board({64, 64, 2048, 64}, "");
    const std::vector<std::uint8_t> holders = MakePicture(3 * kBlock + 5, 1);
    const std::vector<std::uint8_t> waiters = MakePicture(3 * kBlock + 5, 2);
    board.PutFile("holder.bmp", holders);
    board.PutFile("waiter.bmp", waiters);
    // The wait only bounds a program that would not end on the signal; the
    // signal goes as soon as the program says it waits.
    const std::map<std::string, std::string> env{{"SPLASH_BOARD", board.boardEnv()}, {"SPLASH_BOARD_WAIT", "60"}};
    const std::string waiting = "; waiting up to 60 s for it";

    // The board is held by an update that the write gate stops at its first
    // write of the image (another program of the same build: Wine's
    // LockFileEx does not see a flock(2) taken by a Linux program).
    ProgramResult waiter;
    Interruption holdTheBoard;
    holdTheBoard.act = [&] {
        waiter = RunAndSignalOnCue(SplashUpdateProgram(), {"\\usbdisk\\waiter.bmp"}, env, waiting,
                                   GetParam().signal);
    };
    const KilledRun holder = RunAndInterruptAfterWrites(SplashUpdateProgram(), {"\\usbdisk\\holder.bmp"}, env,
                                                        board.image(), 1, holdTheBoard);

    ASSERT_TRUE(holder.interrupted) << "the holding update ended before its first write";
    EXPECT_EQ(holder.exitCode, 0);
    ASSERT_NE(waiter.err.find(waiting), std::string::npos) << waiter.err;
    if (UpdateIsWindowsProgram()) {
        // Ended as an interrupted console program ends, STATUS_CONTROL_C_EXIT
        // (0xC000013A), of which a Unix parent sees the low byte.
        EXPECT_EQ(waiter.exitCode, 0x3A) << "signal " << waiter.signal;
    } else {
        EXPECT_EQ(waiter.signal, GetParam().signal) << "exit code " << waiter.exitCode;
    }
    EXPECT_EQ(waiter.out, "");
    EXPECT_EQ(SplashShown(board, waiters, holders), Shown::New);
}

INSTANTIATE_TEST_SUITE_P(InterruptedUpdate, InterruptedWhileWaiting,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP}, SignalCase{"SIGQUIT", SIGQUIT}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST_F(Interrupted, ClosedConsoleDoesNotStopTheWrite) {
    const KilledRun run = RunInterrupted({0, true});
    ASSERT_TRUE(run.interrupted) << "the update ended before the console was closed";
    EXPECT_EQ(run.signal, 0) << "ended by a signal";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(SplashShown(board_, old_, new_), Shown::New);
}

}  // namespace
}  // namespace splash::testing
