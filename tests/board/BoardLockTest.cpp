#include <gtest/gtest.h>

#include <optional>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "BoardTestSupport.h"
#include "board/BoardLock.h"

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
        EXPECT_EQ(std::string(error.what()),
                  "board " + dir.path().string() + " is busy: another program is using it");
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
    EXPECT_EQ(notices[0], "board " + dir.path().string() +
                              " is in use by another program; waiting up to 120 ms for it");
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
        EXPECT_EQ(std::string(error.what()), "board " + dir.path().string() + " is busy: another program is using it");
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
    EXPECT_THROW(BoardLock(dir.path(), {}, milliseconds(0)), BoardError);
    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NO_THROW(BoardLock(dir.path(), {}, milliseconds(0)));
    ::close(ready[0]);
    ::close(ready[1]);
#endif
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
