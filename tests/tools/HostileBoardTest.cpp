// splash-board on boards set up by a hostile hand: a full disk under a
// forced create, links standing for the board's own files, odd block lists.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "FileSizeLimit.h"
#include "HostTestSupport.h"
#include "os/HostFile.h"
#include "support/HandBuiltBoard.h"
#include "support/ToolRunner.h"
#include "targets/board/BoardLock.h"

namespace splash::tool {
namespace {

using testing::HandBuiltBoard;
using testing::ReadWholeFile;
using testing::RunTool;
using testing::ToolResult;
using testing::WriteWholeFile;
using Bytes = std::vector<std::uint8_t>;

const std::string kMustBeRegular = "the board's own files must be regular files in the board directory";

// Every entry of a directory with its bytes, to show that nothing changed.
std::map<std::string, Bytes> Snapshot(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        entries[name] = entry.is_regular_file() ? ReadWholeFile(entry.path()) : Bytes{};
    }
    return entries;
}


// Sets an environment variable for the tool started meanwhile.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) { splash::testing::SetEnvironment(name, value); }
    ~ScopedEnv() { splash::testing::SetEnvironment(name_, std::nullopt); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};

class HostileBoardTest : public ::testing::Test {
protected:
    HostileBoardTest() {
        const ToolResult made = Run({"create", dir_, "--blocks", "8", "--sectors-per-block", "4", "--sector-bytes",
                                     "512", "--spare-bytes", "16", "--bad", "3"});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        WriteWholeFile(dir_ + "/registry.reg", {'R', 'E', 'G'});
    }
    ToolResult Run(const std::vector<std::string>& args) const { return RunTool(args, home_.scratch()); }

    HandBuiltBoard home_{1};  // only for its scratch directory
    std::string dir_ = (home_.scratch() / "board").string();
};

// The old board.json was removed before the new image was written: a full
// disk left no board, although the old image was still there.
TEST_F(HostileBoardTest, AFailedForcedCreateLeavesTheOldBoardAsItWas) {
    SPLASH_SKIP_ON_WINDOWS(splash::testing::kNoFileSizeLimit);
    const auto before = Snapshot(dir_);
    {
        const splash::testing::FileSizeLimit full(1 << 20);
        const ToolResult run = Run({"create", dir_, "--force", "--bad", "1"});  // a 264 MiB image
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "splash-board: cannot create " + dir_ + "/nand-1.img: File too large\n");
    }
    EXPECT_EQ(Snapshot(dir_), before);
}

// A failed write is the host's: its reason is told, the run fails, and the
// blocks after it are not marked.
TEST_F(HostileBoardTest, ABadMarkTheHostRefusesIsToldAndEndsTheCommand) {
    SPLASH_SKIP_ON_WINDOWS(splash::testing::kNoFileSizeLimit);
    const Bytes before = ReadWholeFile(dir_ + "/nand.img");
    {
        const splash::testing::FileSizeLimit full(5 * 4 * 528);  // below block 5
        const ToolResult run = Run({"--board", dir_, "bad", "4", "5", "6"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "block 4 marked bad\n");
        EXPECT_EQ(run.err, "splash-board: cannot write " + dir_ + "/nand.img: File too large\n"
                           "splash-board: cannot mark block 5 bad in " + dir_ + "/nand.img\n");
    }
    Bytes expected = before;
    expected[4 * 4 * 528 + 512 + 5] = 0x00;
    EXPECT_EQ(ReadWholeFile(dir_ + "/nand.img"), expected);
}

TEST_F(HostileBoardTest, AForcedCreateWhoseUsbDiskCannotBeMadeLeavesTheOldBoardAsItWas) {
    const auto before = Snapshot(dir_);
    const std::filesystem::path file = home_.scratch() / "a-file";
    WriteWholeFile(file, {1});
    const ToolResult disk = Run({"create", dir_, "--force", "--usbdisk", (file / "disk").string()});
    EXPECT_EQ(disk.exitCode, 2);
    EXPECT_EQ(disk.err.rfind("splash-board: cannot create the directory " + (file / "disk").string() + ": ", 0), 0u)
        << disk.err;
    EXPECT_EQ(Snapshot(dir_), before);
    EXPECT_EQ(Run({"--board", dir_, "info"}).exitCode, 0);
}

TEST_F(HostileBoardTest, AForcedCreateReplacesTheBoardWholeWithItsFactoryMarks) {
    const ToolResult run = Run({"create", dir_, "--force", "--blocks", "6", "--sectors-per-block", "2",
                                "--sector-bytes", "512", "--spare-bytes", "16", "--bad", "1,4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Bytes expected(6u * 2 * 528, 0xFF);
    for (const std::size_t block : {1u, 4u}) expected[block * 2 * 528 + 512 + 5] = 0x00;
    // The new image under the other name, and nothing of the old board but its registry.
    EXPECT_EQ(ReadWholeFile(dir_ + "/nand-1.img"), expected);
    EXPECT_EQ(ReadWholeFile(dir_ + "/registry.reg"), (Bytes{'R', 'E', 'G'}));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/nand.img"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/board.json.tmp"));
}

TEST_F(HostileBoardTest, LinksStandingForTheBoardsOwnFilesAreRefused) {
    SPLASH_SKIP_ON_WINDOWS("makes symbolic links");
    const std::filesystem::path outside = home_.scratch() / "outside";
    std::filesystem::create_directories(outside);
    for (const char* name : {".lock", "registry.reg", "board.json"}) {
        const std::filesystem::path own = std::filesystem::path(dir_) / name;
        const std::filesystem::path kept = home_.scratch() / "kept";
        std::filesystem::rename(own, kept);
        std::filesystem::create_symlink(outside / "target", own);

        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--board", dir_, "info"}, {"--board", dir_, "bad", "2"},
              {"create", dir_, "--force"}}) {
            const ToolResult run = Run(args);
            EXPECT_EQ(run.exitCode, 2) << name << " " << args[2];
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "splash-board: " + own.string() + " is a symbolic link: " + kMustBeRegular + "\n");
        }
        EXPECT_TRUE(std::filesystem::is_empty(outside)) << name;  // nothing made through the link
        std::filesystem::remove(own);
        std::filesystem::rename(kept, own);
    }
    EXPECT_EQ(Run({"--board", dir_, "info"}).exitCode, 0);
}

// The parser dropped empty elements of a comma-separated list without a word.
TEST_F(HostileBoardTest, AnEmptyElementOfABlockListIsRefused) {
    const Bytes image = ReadWholeFile(dir_ + "/nand.img");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--board", dir_, "bad", "1,,2"}, "BLOCK: an empty block number in \"1,,2\""},
        {{"--board", dir_, "bad", "4", "5,"}, "BLOCK: an empty block number in \"5,\""},
        {{"--board", dir_, "bad", ",4"}, "BLOCK: an empty block number in \",4\""},
        {{"--board", dir_, "bad", ""}, "BLOCK: an empty block number in \"\""},
        {{"--board", dir_, "bad", "2", "x"}, "BLOCK: \"x\" is not a block number"},
        {{"--board", dir_, "bad", "-1"}, "BLOCK: \"-1\" is not a block number"},
        {{"--board", dir_, "bad", "4294967296"}, "BLOCK: \"4294967296\" is past any block number (at most 4294967295)"},
        {{"create", dir_ + "2", "--bad", "1,,2"}, "--bad: an empty block number in \"1,,2\""},
        {{"create", dir_ + "2", "--erase-fail", "3,"}, "--erase-fail: an empty block number in \"3,\""},
        {{"create", dir_ + "2", "--write-fail", "1", "--write-fail", ",2"}, "--write-fail: an empty block number in \",2\""},
        {{"create", dir_ + "2", "--status-fail", "0x10"}, "--status-fail: \"0x10\" is not a block number"},
    };
    for (const auto& [args, message] : cases) {
        const ToolResult run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << message;
        EXPECT_EQ(run.out, "");
        const std::string subcommand = args[0] == "create" ? "create" : "bad";
        EXPECT_EQ(run.err, "splash-board: " + message + " (see splash-board " + subcommand + " --help)\n");
    }
    EXPECT_EQ(ReadWholeFile(dir_ + "/nand.img"), image);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "2"));

    // Lists, separate or comma-separated, and repeated options still add up.
    ASSERT_EQ(Run({"--board", dir_, "bad", "1", "4,5"}).out, "block 1 marked bad\nblock 4 marked bad\nblock 5 marked bad\n");
    const ToolResult made = Run({"create", dir_ + "2", "--blocks", "8", "--erase-fail", "1,2", "--erase-fail", "7"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(Run({"--board", dir_ + "2", "info"}).out.find("erase_fail:      1, 2, 7\n"), std::string::npos);
}

// SPLASH_BOARD_WAIT was looked at only when the board turned out busy.
TEST_F(HostileBoardTest, AWrongWaitIsRefusedOnAnIdleBoardToo) {
    const Bytes image = ReadWholeFile(dir_ + "/nand.img");
    for (const char* wait : {"-1", "abc", "1.5", "86401"}) {
        const ScopedEnv set("SPLASH_BOARD_WAIT", wait);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--board", dir_, "info"}, {"--board", dir_, "bad", "2"},
              {"create", dir_ + "2"}, {"info"}}) {
            const ToolResult run = Run(args);
            EXPECT_EQ(run.exitCode, 2) << wait << " " << args[0];
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, std::string("splash-board: SPLASH_BOARD_WAIT must be a whole number of seconds from 0 "
                                           "to 86400, not \"") +
                                   wait + "\"\n");
        }
        // A subcommand that needs no board does not care.
        EXPECT_EQ(Run({"sample", (home_.scratch() / "s.bmp").string(), "--size", "2x2"}).exitCode, 0);
    }
    EXPECT_EQ(ReadWholeFile(dir_ + "/nand.img"), image);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "2"));
    // Nor was the default board made.
    EXPECT_FALSE(std::filesystem::exists(home_.scratch() / ".local"));
}

TEST_F(HostileBoardTest, EveryLineOnStderrBeginsWithTheToolsName) {
    std::optional<board::BoardLock> lock(std::in_place, os::PathFromText(dir_));
    const ScopedEnv wait("SPLASH_BOARD_WAIT", "1");
    const ToolResult busy = Run({"--board", dir_, "info"});
    lock.reset();
    EXPECT_EQ(busy.exitCode, 2);
    // The holder is this process, which names itself as splash-update does.
    const std::string holder = "splash-update (process " + std::to_string(os::CurrentProcessId()) + ")";
    EXPECT_EQ(busy.err, "splash-board: board " + dir_ + " is in use by " + holder + "; waiting up to 1 s for it\n"
                        "splash-board: board " + dir_ + " is busy: " + holder +
                            " is using it; set SPLASH_BOARD_WAIT=SECONDS to wait longer\n");

    // The command line's mistakes too.
    EXPECT_EQ(Run({}).err,
              "splash-board: no subcommand given; the subcommands are create, info, map, extract, verify, bad, "
              "sample, picture, show (see splash-board --help)\n");
    EXPECT_EQ(Run({"create", dir_ + "2", "--blocks", "many"}).err,
              "splash-board: --blocks: \"many\" is not a whole number (see splash-board create --help)\n");
    EXPECT_EQ(Run({"info", "--frob"}).err, "splash-board: unknown option \"--frob\" (see splash-board info --help)\n");

    // A line end or a terminal's escape in a path or a word given is shown escaped.
    const std::string strange = dir_ + "/a\x1b[31mb\nc";
    const std::string shown = dir_ + "/a\\x1b[31mb\\nc";
    // The command suggests the directory in quotes, for the host's shell.
#ifdef _WIN32
    const std::string suggested = "\"" + shown + "\"";
#else
    const std::string suggested = "'" + shown + "'";
#endif
    EXPECT_EQ(Run({"--board", strange, "info"}).err,
              "splash-board: --board names " + shown + ", which is not a board (it has no board.json); make one "
              "with `splash-board create " + suggested + "`\n");
    EXPECT_EQ(Run({"info", "--fr\nob"}).err,
              "splash-board: unknown option \"--fr\\nob\" (see splash-board info --help)\n");

    // A damaged board.json, in the board's words, not the JSON library's.
    WriteWholeFile(dir_ + "/board.json", Bytes{'{', '\n', '}', '}'});
    const ToolResult damaged = Run({"--board", dir_, "info"});
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_EQ(damaged.err, "splash-board: board.json: damaged: not valid JSON at line 2, column 2 (unexpected \"}\"); "
                           "mend it, or make a new board with `splash-board create " + dir_ + " --force`\n");

    // A board.json nested far too deep once crashed info.
    std::string deep = "{\"flash\": " + std::string(70000, '[') + std::string(70000, ']') + "}";
    WriteWholeFile(dir_ + "/board.json", Bytes(deep.begin(), deep.end()));
    const ToolResult nested = Run({"--board", dir_, "info"});
    EXPECT_EQ(nested.exitCode, 2);
    EXPECT_EQ(nested.err, "splash-board: board.json: nested deeper than 16 levels (a board needs 3)\n");
}

}  // namespace
}  // namespace splash::tool
