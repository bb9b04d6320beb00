// The programs started with standard streams closed, as `prog <&- >&- 2>&-`,
// a service manager or a script may start them. The next file a program
// opened used to take the closed number: the board's lock became stdin, the
// image stdout, and the console's text went into block 0 of the flash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "harness/ChildProcess.h"
#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/TestBoard.h"

namespace splash::testing {
namespace {

// Which of descriptors 0, 1 and 2 the program starts without: bit n for descriptor n.
struct Streams {
    unsigned closed;
    bool isClosed(int fd) const { return (closed >> fd) & 1u; }
};

std::string StreamsName(Streams streams) {
    static const char* const kNames[] = {"stdin", "stdout", "stderr"};
    std::string name;
    for (int fd = 0; fd <= 2; ++fd) {
        if (streams.isClosed(fd)) name += (name.empty() ? "" : "_") + std::string(kNames[fd]);
    }
    return name.empty() ? "none" : name;
}

// `program` with the streams of `streams` closed; the others read /dev/null
// (stdin) or go to files in `outputDir`, read back into the result.
ProgramResult RunWithClosedStreams(const std::string& program, const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env, Streams streams,
                                   const std::filesystem::path& outputDir) {
    std::vector<std::string> argv = ProgramArgv(program, args);
    std::vector<std::string> envp = ChildEnvironment(env);
    const std::filesystem::path outFile = outputDir / "out";
    const std::filesystem::path errFile = outputDir / "err";
    const std::filesystem::path* files[] = {nullptr, &outFile, &errFile};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) {
        if (streams.isClosed(fd)) {
            posix_spawn_file_actions_addclose(&actions, fd);
        } else if (fd == 0) {
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDONLY, 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, fd, files[fd]->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
    }
    pid_t pid = 0;
    const int spawned = SpawnProgram(pid, argv, envp, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ProgramResult result;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (!streams.isClosed(1)) result.out = ReadText(outFile);
    if (!streams.isClosed(2)) result.err = ReadText(errFile);
    return result;
}

// What one run leaves behind: its answer and the board's files.
struct Outcome {
    ProgramResult result;
    std::string image;
    std::string registry;
};

class ClosedStreams : public ::testing::TestWithParam<Streams> {
protected:
    void SetUp() override {
        if (GetParam().isClosed(2) && UnderTestWrapper()) {
            GTEST_SKIP() << "the checker the programs run under does not start without stderr";
        }
        board_.PutFile("logo.bmp", MakePicture(3 * kBlock + 5, 3));
    }

    // The board updated with `args`, with `streams` closed.
    Outcome Update(const std::vector<std::string>& args, Streams streams) {
        Outcome outcome;
        outcome.result = RunWithClosedStreams(SplashUpdateProgram(), args, {{"SPLASH_BOARD", board_.boardEnv()}},
                                              streams, board_.dir());
        outcome.image = ReadText(board_.image());
        outcome.registry = ReadText(board_.dir() / "registry.reg");
        return outcome;
    }

    // The board as it was before the first run.
    void PutBackTheErasedBoard() {
        std::ofstream(board_.image(), std::ios::binary | std::ios::trunc) << erased_;
        std::filesystem::remove(board_.dir() / "registry.reg");
    }

    void ExpectSameAsWithStreamsOpen(const std::vector<std::string>& args, int exitCode) {
        const Outcome open = Update(args, {0});
        ASSERT_EQ(open.result.exitCode, exitCode) << open.result.out << open.result.err;
        PutBackTheErasedBoard();
        const Outcome closed = Update(args, GetParam());
        EXPECT_EQ(closed.result.exitCode, exitCode) << "signal " << closed.result.signal;
        EXPECT_TRUE(closed.image == open.image) << "the flash differs from the run with its streams open";
        EXPECT_EQ(closed.registry, open.registry);
        if (!GetParam().isClosed(1)) {
            EXPECT_EQ(closed.result.out, open.result.out);
        }
        if (!GetParam().isClosed(2)) {
            EXPECT_EQ(closed.result.err, open.result.err);
        }
    }

    TestBoard board_{{64, 64, 2048, 64}, ""};
    const std::string erased_ = ReadText(board_.image());
};

TEST_P(ClosedStreams, AnUpdateLeavesTheFlashItLeavesWithThemOpen) {
    ExpectSameAsWithStreamsOpen({"\\usbdisk\\logo.bmp"}, 0);
}

// The failure says so in its exit code, and a hint that has nowhere to go changes nothing.
TEST_P(ClosedStreams, AFailedUpdateStillExitsOne) { ExpectSameAsWithStreamsOpen({"\\usbdisk\\logi.bmp"}, 1); }

TEST_P(ClosedStreams, SplashBoardMarksOnlyTheBlockItIsAsked) {
    std::string images[2];
    for (const unsigned closed : {0u, GetParam().closed}) {
        TestBoard board({64, 64, 2048, 64}, "");
        const ProgramResult result = RunWithClosedStreams(
            SplashBoardProgram(), {"--board", board.dir().string(), "bad", "20"}, {}, {closed}, board.dir());
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        images[closed == 0 ? 0 : 1] = ReadText(board.image());
    }
    EXPECT_TRUE(images[0] == images[1]) << "the flash differs from the run with its streams open";
}

INSTANTIATE_TEST_SUITE_P(EveryCombination, ClosedStreams,
                         ::testing::Values(Streams{1}, Streams{2}, Streams{3}, Streams{4}, Streams{5}, Streams{6},
                                           Streams{7}),
                         [](const ::testing::TestParamInfo<Streams>& info) { return StreamsName(info.param); });

}  // namespace
}  // namespace splash::testing
