#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "os/HostFile.h"
#include "support/BoardTestSupport.h"
#include "targets/board/BoardLock.h"
#include "targets/board/LockHolderRecord.h"

namespace splash::board {
namespace {

using namespace testing;
using std::chrono::milliseconds;

TEST(BoardLockTest, ASecondLockOnTheBoardFailsWithTheMessage) {
    TempDir dir;
    const BoardLock first(dir.path());
    std::vector<std::string> notices;
    try {
        const BoardLock second(dir.path(), [&](const std::string& n) { notices.push_back(n); }, milliseconds(0));
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()), "board " + dir.path().string() + " is busy: splash-update (process " +
                                                 std::to_string(os::CurrentProcessId()) +
                                                 ") is using it; set SPLASH_BOARD_WAIT=SECONDS to wait for it");
    }
    EXPECT_TRUE(notices.empty());  // not waiting, so nothing to say about waiting
}

// A reader of a board it may write takes the writers' lock, and says nothing of it.
TEST(BoardLockTest, AReaderOfAWritableBoardTakesTheExclusiveLock) {
    TempDir dir;
    std::vector<std::string> notices;
    const auto tell = [&](const std::string& n) { notices.push_back(n); };
    {
        const std::optional<BoardLock> reader = BoardLock::ForReading(dir.path(), tell, milliseconds(0));
        ASSERT_TRUE(reader);
        EXPECT_THROW(BoardLock(dir.path(), {}, milliseconds(0)), BoardError);
        EXPECT_THROW(BoardLock::ForReading(dir.path(), {}, milliseconds(0)), BoardError);
    }
    const BoardLock writer(dir.path());
    EXPECT_THROW(BoardLock::ForReading(dir.path(), {}, milliseconds(0)), BoardError);
    EXPECT_TRUE(notices.empty());
}

TEST(BoardLockTest, AWaitingLockSaysSoOnceAndThenGivesUp) {
    TempDir dir;
    const BoardLock first(dir.path());
    std::vector<std::string> notices;
    EXPECT_THROW(BoardLock(dir.path(), [&](const std::string& n) { notices.push_back(n); }, milliseconds(120)),
                 BoardError);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], WaitingForBoard(dir.path(), ThisProcessHolding(), "120 ms"));
}

// The waiting program is asked between the tries; its "no more" ends the wait
// long before its time, and one that frees the lock meanwhile gets it.
TEST(BoardLockTest, AWaitEndsWhenTheWaiterGivesUpOrTheLockIsFreed) {
    TempDir dir;
    std::optional<BoardLock> first(std::in_place, dir.path());
    int asked = 0;
    try {
        const BoardLock second(dir.path(), {}, std::chrono::hours(1), [&] { return ++asked < 3; });
        FAIL() << "the lock was taken";
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()), BusyBoard(dir.path(), ThisProcessHolding(), true));
    }
    EXPECT_EQ(asked, 3);

    asked = 0;
    const BoardLock second(dir.path(), {}, std::chrono::hours(1), [&] {
        ++asked;
        first.reset();
        return true;
    });
    EXPECT_EQ(asked, 1);
}

TEST(BoardLockTest, TheLockIsFreeAgainOnceItsHolderIsGone) {
    TempDir dir;
    { const BoardLock first(dir.path()); }
    EXPECT_NO_THROW(BoardLock(dir.path(), {}, milliseconds(0)));
    BoardLock moved = BoardLock(dir.path(), {}, milliseconds(0));
    BoardLock target = std::move(moved);
    EXPECT_THROW(BoardLock(dir.path(), {}, milliseconds(0)), BoardError);
}

TEST(BoardLockTest, AnotherProcessHoldingTheLockKeepsItUntilItEnds) {
    SPLASH_SKIP_ON_WINDOWS("the other process is a fork(2) of this one");
#ifndef _WIN32
    TempDir dir;
    // The child holds the lock until this process has looked, however late
    // that is: it ends once the other end of `release` is closed.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(release[1]);
        const BoardLock held(dir.path(), {}, milliseconds(0));
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
        char ignored = 0;
        if (::read(release[0], &ignored, 1) != 0) ::_exit(1);
        ::_exit(0);  // the kernel drops the lock with the process
    }
    ::close(release[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    try {
        const BoardLock second(dir.path(), {}, milliseconds(0));
        ADD_FAILURE() << "the lock was taken";
    } catch (const BoardError& error) {
        // The child names itself, by the number the system knows it by.
        EXPECT_EQ(std::string(error.what()), BusyBoard(dir.path(), "splash-update (process " + std::to_string(child) + ")", false));
    }
    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NO_THROW(BoardLock(dir.path(), {}, milliseconds(0)));
    ::close(ready[0]);
    ::close(ready[1]);
#endif
}

// The program the locks of this process name, for as long as the object lives.
class ScopedHolderName {
public:
    explicit ScopedHolderName(std::string program) { NameLockHolder(std::move(program)); }
    ~ScopedHolderName() { NameLockHolder("splash-update"); }
    ScopedHolderName(const ScopedHolderName&) = delete;
    ScopedHolderName& operator=(const ScopedHolderName&) = delete;
};

TEST(BoardLockTest, TheHolderWritesWhoItIsIntoTheLockFileAndEmptiesItAsItGoes) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / BoardLock::kLockFileName;
    const std::string record = "splash-update " + std::to_string(os::CurrentProcessId()) + "\n";
    {
        const BoardLock held(dir.path());
        EXPECT_EQ(ReadText(file), record);
    }
    EXPECT_EQ(ReadText(file), "");
    {
        // A reader of a writable board holds it as a writer does, and says so.
        const std::optional<BoardLock> reader = BoardLock::ForReading(dir.path());
        EXPECT_EQ(ReadText(file), record);
    }
    EXPECT_EQ(ReadText(file), "");
    {
        const ScopedHolderName named("splash-board");
        std::optional<BoardLock> held(std::in_place, dir.path());
        EXPECT_EQ(ReadText(file), "splash-board " + std::to_string(os::CurrentProcessId()) + "\n");
        // Moved, it is one lock still: emptied once, when its last owner lets it go.
        BoardLock moved = std::move(*held);
        held.reset();
        EXPECT_EQ(ReadText(file), "splash-board " + std::to_string(os::CurrentProcessId()) + "\n");
    }
    EXPECT_EQ(ReadText(file), "");
}

// What another program holding the board wrote into its lock file, as a
// waiter reads it back: a holder named in the wait's notice and its error,
// its name as input is shown; anything else is no record, and the messages
// are those of a holder that wrote none.
TEST(BoardLockTest, TheHoldersRecordIsNamedInTheWaitAndTheError) {
    struct Case {
        std::string record;
        std::optional<std::string> holder;  // none: the messages of a holder that wrote none
    };
    const Case cases[] = {
        {"splash-board 4711\n", "splash-board (process 4711)"},
        {"splash-board 18446744073709551615\n", "splash-board (process 18446744073709551615)"},
        {"my tool 12\n", "my tool (process 12)"},  // the number follows the last space
        {"tool\x1b[2J\r\t\x7f 66\n", "tool\\x1b[2J\\r\\t\\x7f (process 66)"},
        {"\xff\xfe 9\n", "\xef\xbf\xbd\xef\xbf\xbd (process 9)"},
        {std::string(60, 'n') + " 5\n", std::string(37, 'n') + "... (process 5)"},
        {"", std::nullopt},                     // an older program, or one that has just taken the lock
        {"splash-board 4711", std::nullopt},    // cut short
        {"splash-board 4711\r\n", std::nullopt},
        {"splash-board 4711\n\n", std::nullopt},
        {"splash-board 1\nsplash-update 2\n", std::nullopt},
        {"splash-board\n", std::nullopt},
        {"4711\n", std::nullopt},
        {" 4711\n", std::nullopt},
        {"splash-board \n", std::nullopt},
        {"splash-board 47x1\n", std::nullopt},
        {"splash-board -4\n", std::nullopt},
        {"splash-board +4\n", std::nullopt},
        {"splash-board 0\n", std::nullopt},
        {"splash-board 18446744073709551616\n", std::nullopt},
        {std::string(130, 'n') + " 5\n", std::nullopt},  // longer than any record
    };
    TempDir dir;
    const std::filesystem::path file = dir.path() / BoardLock::kLockFileName;
    const std::string fallback = "board " + dir.path().string() + " is busy: another program is using it";
    const BoardLock held(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        WriteText(file, c.record);  // as the holder would have written it
        try {
            const BoardLock second(dir.path(), {}, milliseconds(0));
            ADD_FAILURE() << "the lock was taken";
        } catch (const BoardError& error) {
            EXPECT_EQ(std::string(error.what()), c.holder ? BusyBoard(dir.path(), *c.holder, false) : fallback);
        }
        std::vector<std::string> notices;
        try {
            const BoardLock second(
                dir.path(), [&](const std::string& n) { notices.push_back(n); }, std::chrono::hours(1),
                [] { return false; });
            ADD_FAILURE() << "the lock was taken";
        } catch (const BoardError& error) {
            EXPECT_EQ(std::string(error.what()), c.holder ? BusyBoard(dir.path(), *c.holder, true) : fallback);
        }
        EXPECT_EQ(notices, std::vector<std::string>{WaitingForBoard(dir.path(), c.holder.value_or("another program"),
                                                                    "3600 s")});
        EXPECT_EQ(ReadText(file), c.record) << "a waiter writes nothing";
    }
}

// The program holding the board when the wait ends is the one the error
// names, not the one that held it as the wait began.
TEST(BoardLockTest, TheErrorNamesTheHolderAsTheWaitEnds) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / BoardLock::kLockFileName;
    const BoardLock held(dir.path());
    WriteText(file, "splash-board 4711\n");
    std::vector<std::string> notices;
    try {
        const BoardLock second(
            dir.path(), [&](const std::string& n) { notices.push_back(n); }, std::chrono::hours(1), [&] {
                WriteText(file, "splash-update 815\n");
                return false;
            });
        ADD_FAILURE() << "the lock was taken";
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()), BusyBoard(dir.path(), "splash-update (process 815)", true));
    }
    EXPECT_EQ(notices, std::vector<std::string>{WaitingForBoard(dir.path(), "splash-board (process 4711)", "3600 s")});
}

// A lock file that holds more than any record holds something no lock put
// there (a note, or another file through a hard link): its holder leaves it
// as it is, and a waiter names no holder.
TEST(BoardLockTest, ALockFileHoldingMoreThanARecordIsLeftAsItIs) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / BoardLock::kLockFileName;
    const std::string note(129, 'x');
    WriteText(file, note);
    {
        const BoardLock held(dir.path());
        EXPECT_EQ(ReadText(file), note);
        try {
            const BoardLock second(dir.path(), {}, milliseconds(0));
            ADD_FAILURE() << "the lock was taken";
        } catch (const BoardError& error) {
            EXPECT_EQ(std::string(error.what()), "board " + dir.path().string() + " is busy: another program is using it");
        }
    }
    EXPECT_EQ(ReadText(file), note);
    // One a record fits in is the lock's own: a crash may have left anything there.
    const std::string left(128, '\0');
    WriteText(file, left);
    const BoardLock held(dir.path());
    EXPECT_EQ(ReadText(file), "splash-update " + std::to_string(os::CurrentProcessId()) + "\n");
}

// A reader's shared lock, on a lock file it may not write, is one of several
// and names no holder: a writer that waits for it says "another program".
TEST(BoardLockTest, AReadersSharedLockWritesNothing) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / BoardLock::kLockFileName;
    WriteText(file, "");
    using std::filesystem::perms;
    std::filesystem::permissions(file, perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::remove);
    if (std::ofstream(file, std::ios::app)) {
        GTEST_SKIP() << "run as root (under Wine too), where permissions do not stop a write";
    }
    {
        const std::optional<BoardLock> reader = BoardLock::ForReading(dir.path(), {}, milliseconds(0));
        ASSERT_TRUE(reader);
        EXPECT_EQ(ReadText(file), "");
        std::filesystem::permissions(file, perms::owner_write, std::filesystem::perm_options::add);
        try {
            const BoardLock writer(dir.path(), {}, milliseconds(0));
            ADD_FAILURE() << "the lock was taken";
        } catch (const BoardError& error) {
            EXPECT_EQ(std::string(error.what()), "board " + dir.path().string() + " is busy: another program is using it");
        }
    }
    EXPECT_EQ(ReadText(file), "");
}

TEST(BoardLockTest, TheWaitComesFromTheEnvironment) {
    {
        const ScopedEnv unset("SPLASH_BOARD_WAIT", std::nullopt);
        EXPECT_EQ(BoardWaitFromEnvironment(), milliseconds(30000));
    }
    const std::pair<const char*, milliseconds> valid[] = {{"0", milliseconds(0)}, {"5", milliseconds(5000)},
                                                          {"86400", milliseconds(86400000)}};
    for (const auto& [text, wait] : valid) {
        const ScopedEnv set("SPLASH_BOARD_WAIT", text);
        EXPECT_EQ(BoardWaitFromEnvironment(), wait) << text;
    }
    for (const char* text : {"abc", "-1", "1.5", " 3", "86401", "99999999999"}) {
        const ScopedEnv set("SPLASH_BOARD_WAIT", text);
        try {
            BoardWaitFromEnvironment();
            ADD_FAILURE() << text;
        } catch (const BoardError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("SPLASH_BOARD_WAIT must be a whole number of seconds from 0 to 86400, not \"") +
                          text + "\"");
        }
    }
}

TEST(BoardLockTest, TheEnvironmentsWaitOfZeroFailsAtOnce) {
    TempDir dir;
    const BoardLock first(dir.path());
    const ScopedEnv set("SPLASH_BOARD_WAIT", "0");
    EXPECT_THROW(BoardLock{dir.path()}, BoardError);
}

}  // namespace
}  // namespace splash::board
