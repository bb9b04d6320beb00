// A board made anew while programs use it, or cut short while it is made:
// `splash-board create --force` waits for every program at work on the old
// board's image, switches boards in one step, and, killed at any of its file
// operations, leaves a directory that opens as the old board or the new one;
// a program that waited for an image checks that its board still names the
// file it locked before it writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "harness/BootLoaderReader.h"
#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/TestBoard.h"
#include "harness/UnderStrace.h"

namespace splash::testing {
namespace {

// splash-board under strace with `strace` options (a trace, an injection).
ProgramResult BoardToolUnderStrace(const std::vector<std::string>& strace, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"-qq"};
    argv.insert(argv.end(), strace.begin(), strace.end());
    argv.push_back(SplashBoardProgram());
    argv.insert(argv.end(), args.begin(), args.end());
    return RunUnderStrace(argv);
}

ProgramResult BoardTool(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    return RunProgram(SplashBoardProgram(), args, env);
}

// The names in a directory.
std::set<std::string> Entries(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// A registry.reg, which a create keeps.
void PutRegistry(const TestBoard& board) { std::ofstream(board.dir() / "registry.reg") << "REGEDIT4\n"; }

// What a board directory holds once a create has ended whole: its own files
// (registry.reg put there by PutRegistry) and the one image board.json names,
// nothing left of an earlier board.
std::set<std::string> WholeBoardEntries(const TestBoard& board) {
    return {".lock", "board.json", "registry.reg", "usbdisk", board.image().filename().string()};
}

// An exclusive lock on a file, as another program at work on it holds it.
class HeldLock {
public:
    explicit HeldLock(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CLOEXEC)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) ADD_FAILURE() << "cannot lock " << file;
    }
    ~HeldLock() { Release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    void Release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Tells when a program opens a file: the event a test waits for before it
// changes what that program will find once it holds the file's lock.
class OpenWatch {
public:
    explicit OpenWatch(const std::filesystem::path& file) : fd_(::inotify_init1(IN_CLOEXEC)) {
        if (fd_ < 0 || ::inotify_add_watch(fd_, file.c_str(), IN_OPEN) < 0) ADD_FAILURE() << "cannot watch " << file;
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    // Waits for the next open of the file.
    void WaitForOpen() const {
        alignas(inotify_event) char buffer[4096];
        if (::read(fd_, buffer, sizeof buffer) <= 0) ADD_FAILURE() << "no open seen";
    }

private:
    int fd_;
};

// A second board whose image is a link to the first one's.
void ShareImage(const TestBoard& board, const TestBoard& other) {
    std::filesystem::remove(other.image());
    std::filesystem::create_symlink(board.image(), other.image());
}

const TestGeometry kSmall{64, 64, 2048, 64};

// create --force took neither the board's image lock nor the image lock of a
// board sharing it: it replaced an image another program was writing.
TEST(BoardReplacement, ACreateWaitsForAProgramAtWorkOnTheOldImageAndRefusesWhenItStaysBusy) {
    TestBoard board(kSmall);
    TestBoard other(kSmall);
    ShareImage(board, other);
    std::set<std::string> before = Entries(board.dir());
    before.insert(".lock");  // the board's own lock, which the create takes first
    const std::string config = [&] {
        std::ifstream in(board.dir() / "board.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    const std::string image = std::filesystem::canonical(board.image()).string();

    // The program at work holds the image's lock, reached through the other board's link.
    HeldLock held(other.image());
    const ProgramResult run =
        BoardTool({"create", board.dir().string(), "--force", "--blocks", "32"}, {{"SPLASH_BOARD_WAIT", "1"}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "splash-board: the flash image " + image + " of board " + board.dir().string() +
                           " is in use by another program; waiting up to 1 s for it\n"
                           "splash-board: board " + board.dir().string() +
                           " is busy: another program is using its flash image " + image + "\n");
    EXPECT_EQ(Entries(board.dir()), before);
    std::ifstream in(board.dir() / "board.json");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), config);

    held.Release();
    const ProgramResult free = BoardTool({"create", board.dir().string(), "--force", "--blocks", "32"});
    EXPECT_EQ(free.exitCode, 0) << free.err;
    EXPECT_EQ(board.image(), board.dir() / "nand-1.img");
}

// An update that waited for an image shared with another board wrote, once it
// had the lock, to the file it had opened: a replaced image no board shows.
// It said "Update is done" all the same.
TEST(BoardReplacement, AnUpdateThatWaitedForAReplacedImageWritesOnlyWhereItsBoardShows) {
    SKIP_FOR_WINDOWS_PROGRAM("Wine's LockFileEx does not see a flock(2) taken by a Linux program");
    struct Replacement {
        const char* what;
        bool fresh;  // a new image in the old one's place; else the old one is only removed
    };
    for (const Replacement replacement : {Replacement{"replaced", true}, Replacement{"removed", false}}) {
        SCOPED_TRACE(replacement.what);
        TestBoard board(kSmall);
        TestBoard other(kSmall);
        ShareImage(board, other);
        const std::vector<std::uint8_t> picture = MakePicture(3 * 128 * 1024 + 5);
        other.PutFile("logo.bmp", picture);
        const std::filesystem::path image = board.image();

        auto lock = std::make_unique<HeldLock>(image);
        const OpenWatch watch(image);
        auto update = std::async(std::launch::async, [&] {
            return Update(other, {"\\usbdisk\\logo.bmp"}, {{"SPLASH_BOARD_WAIT", "60"}});
        });
        watch.WaitForOpen();  // the update has the old image open; its lock is held here
        // Meanwhile the first board is made anew, as an older create did it or as create does it now.
        std::filesystem::remove(image);
        if (replacement.fresh) {
            std::ofstream(image, std::ios::binary)
                << std::string(static_cast<std::size_t>(kSmall.blocks * kSmall.rawBlockBytes()), '\xFF');
        }
        lock.reset();
        const ProgramResult run = update.get();

        if (replacement.fresh) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_TRUE(run.out.ends_with("Update is done, reset the system please.\n")) << run.out;
            EXPECT_EQ(ReadSplashAsBootLoader(other.image(), other.geometry(), picture.size()).picture, picture);
        } else {
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.out, "");
            // (Whether it is told of the wait depends on whether the lock came free before it asked.)
            EXPECT_TRUE(run.err.ends_with("splash-update: cannot open " + other.image().string() +
                                          ": No such file or directory\n"))
                << run.err;
        }
    }
}

// Killed at its renames, create --force left board.json.tmp, nand.img.tmp and
// no board.json: both programs then said the directory was not a board.
// Earlier cuts left a 277 MB nand.img.tmp behind.
TEST(BoardReplacement, ACreateKilledAtAnyOfItsFileOperationsLeavesTheOldBoardOrTheNew) {
    if (const std::string why = WhyNoStrace(); !why.empty()) GTEST_SKIP() << why;
    TestBoard board(kSmall);
    const std::string dir = board.dir().string();
    const std::vector<std::uint8_t> picture = MakePicture(2 * 128 * 1024 + 9);
    board.PutFile("logo.bmp", picture);
    const std::string shown = (board.usbdisk() / "logo.bmp").string();
    PutRegistry(board);
    // The old board: 32 blocks showing the picture; the new one: 16 blocks, erased.
    const std::vector<std::string> newBoard{"create", dir, "--force", "--blocks", "16", "--bad", "2"};
    const auto lay = [&](const std::vector<std::string>& args) {
        const ProgramResult run = BoardTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    };
    // The picture is put there by this build's program whichever the tests drive: the
    // test is of splash-board's. The old board is made once and kept as a copy, which
    // each round puts back in place, its image under the same name every time.
    const std::filesystem::path oldCopy =
        board.dir().parent_path() / (board.dir().filename().string() + "-old");
    const struct RemovedAtTheEnd {
        const std::filesystem::path& path;
        ~RemovedAtTheEnd() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } oldCopyRemoved{oldCopy};
    const auto layOldBoard = [&] {
        lay({"create", dir, "--force", "--blocks", "32"});
        const ProgramResult update =
            RunProgram(ThisBuildsUpdateProgram(), {"\\usbdisk\\logo.bmp"}, {{"SPLASH_BOARD", dir}});
        ASSERT_EQ(update.exitCode, 0) << update.err;
        std::filesystem::copy(board.dir(), oldCopy, std::filesystem::copy_options::recursive);
    };
    const auto putOldBoardBack = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(board.dir())) {
            std::filesystem::remove_all(entry.path());
        }
        std::filesystem::copy(oldCopy, board.dir(), std::filesystem::copy_options::recursive);
    };
    // Which board the directory opens as: never none.
    const auto opensAs = [&]() -> std::string {
        const ProgramResult info = BoardTool({"--board", dir, "info"});
        if (info.exitCode != 0) return "no board: " + info.err;
        if (info.out.find("flash:           16 blocks") != std::string::npos) return "new";
        if (BoardTool({"--board", dir, "verify", shown}).exitCode != 0) return "the old board without its picture";
        return "old";
    };

    layOldBoard();
    // Every file operation of a whole create, counted by name.
    const std::filesystem::path trace = board.dir().parent_path() / (board.dir().filename().string() + "-trace");
    const std::string calls =
        "openat,write,pwrite64,fsync,fdatasync,fallocate,ftruncate,rename,renameat,renameat2,unlink,unlinkat,"
        "mkdir,mkdirat,flock,fchmod,fchown,close";
    const ProgramResult traced = BoardToolUnderStrace({"-o", trace.string(), "-e", "trace=" + calls}, newBoard);
    ASSERT_EQ(traced.exitCode, 0) << traced.err;
    // Each call counted by name, as strace counts it for an injection, and the
    // counts at which it changes a file: a close, or an open only to read (the
    // loader's, the old board's, a directory's for its sync), leaves the files as
    // a cut at the next call that changes one does.
    std::map<std::string, int> count;
    std::map<std::string, std::vector<int>> changing;
    {
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            const std::size_t paren = line.find('(');
            if (paren == std::string::npos) continue;
            const std::string call = line.substr(0, paren);
            const int when = ++count[call];
            const bool writes = line.find("O_WRONLY") != std::string::npos ||
                                line.find("O_RDWR") != std::string::npos || line.find("O_CREAT") != std::string::npos;
            if (call != "close" && (call != "openat" || writes)) changing[call].push_back(when);
        }
    }
    std::filesystem::remove(trace);
    ASSERT_GE(count["rename"] + count["renameat"] + count["renameat2"], 1);
    ASSERT_GE(count["fsync"] + count["fdatasync"], 3) << "the image, board.json.tmp and the directory";
    ASSERT_GE(changing["openat"].size(), 3u) << "the lock, the new image and board.json.tmp";

    std::map<std::string, int> outcomes;
    for (const auto& [call, whens] : changing) {
        for (const int when : whens) {
            SCOPED_TRACE(call + " #" + std::to_string(when) + " of " + std::to_string(count[call]));
            putOldBoardBack();
            const ProgramResult cut = BoardToolUnderStrace(
                {"-o", "/dev/null", "-e", "trace=" + call, "-e",
                 "inject=" + call + ":signal=KILL:when=" + std::to_string(when)},
                newBoard);
            ASSERT_EQ(cut.signal, SIGKILL) << cut.err;
            const std::string opened = opensAs();
            EXPECT_TRUE(opened == "old" || opened == "new") << opened;
            ++outcomes[opened];

            // The next create removes whatever the cut left.
            lay(newBoard);
            EXPECT_EQ(Entries(board.dir()), WholeBoardEntries(board));
        }
    }
    std::cout << "[create cut]";
    for (const auto& [opened, cuts] : outcomes) std::cout << " " << opened << " " << cuts << ";";
    std::cout << "\n";
    EXPECT_GT(outcomes["old"], 0);
    EXPECT_GT(outcomes["new"], 0);
}

// Ctrl-C at the switch ended the create there.
TEST(BoardReplacement, AnInterruptDuringTheSwitchLandsOnceTheNewBoardIsWholeAndTold) {
    if (const std::string why = WhyNoStrace(); !why.empty()) GTEST_SKIP() << why;
    TestBoard board(kSmall);
    const std::string dir = board.dir().string();
    PutRegistry(board);
    for (const char* signal : {"INT", "TERM", "HUP"}) {
        SCOPED_TRACE(signal);
        const ProgramResult run = BoardToolUnderStrace(
            {"-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
             std::string("inject=rename,renameat,renameat2:signal=") + signal + ":when=1"},
            {"create", dir, "--force", "--blocks", "16"});
        EXPECT_EQ(run.exitCode, -1);
        EXPECT_NE(run.signal, 0);
        EXPECT_EQ(run.out, "created a board in " + dir +
                               ": 16 blocks of 64 sectors of 2048 + 64 spare bytes, flash type 2; factory bad blocks: "
                               "none\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(Entries(board.dir()), WholeBoardEntries(board));
        EXPECT_EQ(std::filesystem::file_size(board.image()), 16u * 64 * (2048 + 64));
    }
}

}  // namespace
}  // namespace splash::testing
