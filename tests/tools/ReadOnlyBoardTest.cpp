// splash-board on a board it may not write: a read-only mount, or a board
// whose directory and files this user may not write. Looking at it (info,
// map, verify, extract) works as on any board, under a shared lock where the
// lock file opens for reading, else without a lock, which it says once. What
// changes the board (bad) still needs its exclusive lock, and is refused.
#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "support/HandBuiltBoard.h"
#include "support/ToolRunner.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace splash::tool {
namespace {

using testing::HandBuiltBoard;
using testing::MakeBmpLike;
using testing::ReadWholeFile;
using testing::RunTool;
using testing::ToolResult;
using testing::WriteWholeFile;

#ifndef _WIN32
using testing::RunToolUnder;

constexpr const char* kUnshare = "/usr/bin/unshare";

// The tool's run made read-only at the board's directory by a bind mount of
// its own, in a user and mount namespace that only the tool lives in.
std::vector<std::string> UnderReadOnlyMount(const std::filesystem::path& dir) {
    return {kUnshare, "-rm", "sh", "-c", R"(mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0" && exec "$@")",
            dir.string()};
}
#endif

// A board that the tool sees read-only, by what this host has: a read-only
// mount where user namespaces allow one, else (not as root, which writes
// whatever the permissions say) the board without write permission.
class ReadOnlyBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "a directory's read-only attribute does not stop Windows making files in it, and no mount "
                        "here is read-only";
#else
        hand_.WritePicture({256, 257, 258, 259}, picture_);
        WriteWholeFile(pictureFile_, picture_);
        if (::access(kUnshare, X_OK) == 0 &&
            RunToolUnder(UnderReadOnlyMount(hand_.dir()), {"--version"}, hand_.scratch()).exitCode == 0) {
            before_ = UnderReadOnlyMount(hand_.dir());
            reason_ = std::make_error_code(std::errc::read_only_file_system).message();
        } else if (::geteuid() != 0) {
            permissionsTaken_ = true;
            reason_ = std::make_error_code(std::errc::permission_denied).message();
        } else {
            GTEST_SKIP() << "run as root, where permissions do not stop a write, without user namespaces for a "
                            "read-only mount: nothing here makes a board read-only";
        }
#endif
    }

    void TearDown() override { Permissions(std::filesystem::perm_options::add); }

    // The board's directory and files made read-only for this user, or writable again.
    void Permissions(std::filesystem::perm_options how) const {
        if (!permissionsTaken_) return;
        using std::filesystem::perms;
        const perms write = perms::owner_write | perms::group_write | perms::others_write;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(hand_.dir())) {
            std::filesystem::permissions(entry.path(), write, how);
        }
        std::filesystem::permissions(hand_.dir(), write, how);
    }

    ToolResult Run(const std::vector<std::string>& args, [[maybe_unused]] bool readOnly) const {
        std::vector<std::string> all = {"--board", hand_.dir().string()};
        all.insert(all.end(), args.begin(), args.end());
#ifndef _WIN32
        if (readOnly) {
            Permissions(std::filesystem::perm_options::remove);
            ToolResult result = RunToolUnder(before_, all, hand_.scratch());
            Permissions(std::filesystem::perm_options::add);
            return result;
        }
#endif
        return RunTool(all, hand_.scratch());
    }

    std::string Out(const std::string& name) const { return (hand_.scratch() / name).string(); }

    HandBuiltBoard hand_;
    const std::vector<std::uint8_t> picture_ = MakeBmpLike(3 * 8192 + 100);
    const std::string pictureFile_ = Out("logo.bmp");
    std::vector<std::string> before_;
    bool permissionsTaken_ = false;
    std::string reason_;  // the host's reason for a write refused there
};

struct Inspection {
    const char* name;
    std::vector<std::string> args;  // "OUT" stands for a file beside the board
};

std::vector<Inspection> Inspections(const std::string& picture) {
    return {{"info", {"info"}},
            {"info --json", {"info", "--json"}},
            {"map", {"map"}},
            {"verify", {"verify", picture}},
            {"extract", {"extract", "OUT"}}};
}

TEST_F(ReadOnlyBoardTest, IsInspectedUnderASharedLockAsAWritableBoardIs) {
    for (const Inspection& inspection : Inspections(pictureFile_)) {
        SCOPED_TRACE(inspection.name);
        std::vector<std::string> args = inspection.args;
        for (std::string& arg : args) arg = arg == "OUT" ? Out("extracted.bmp") : arg;
        // The writable run leaves the lock file, which the read-only one opens for reading.
        const ToolResult usual = Run(args, false);
        ASSERT_EQ(usual.exitCode, 0) << usual.out << usual.err;
        ASSERT_TRUE(std::filesystem::exists(hand_.dir() / ".lock"));
        std::filesystem::remove(Out("extracted.bmp"));
        const ToolResult run = Run(args, true);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, usual.out);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(ReadWholeFile(Out("extracted.bmp")), picture_);
}

TEST_F(ReadOnlyBoardTest, WithoutALockFileIsInspectedWithoutALockAndSaysSoOnce) {
    const std::string told =
        "splash-board: cannot lock board " + hand_.dir().string() + ": " + reason_ + "; it is read without its lock\n";
    for (const Inspection& inspection : Inspections(pictureFile_)) {
        SCOPED_TRACE(inspection.name);
        std::vector<std::string> args = inspection.args;
        for (std::string& arg : args) arg = arg == "OUT" ? Out("extracted.bmp") : arg;
        const ToolResult usual = Run(args, false);
        ASSERT_EQ(usual.exitCode, 0) << usual.out << usual.err;
        std::filesystem::remove(hand_.dir() / ".lock");
        const ToolResult run = Run(args, true);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, usual.out);
        EXPECT_EQ(run.err, told);
    }
}

TEST_F(ReadOnlyBoardTest, AChangeStillNeedsTheExclusiveLock) {
    ASSERT_EQ(Run({"info"}, false).exitCode, 0);
    const std::vector<std::uint8_t> image = ReadWholeFile(hand_.image());
    const ToolResult run = Run({"bad", "5"}, true);
    EXPECT_EQ(run.exitCode, 2) << run.out;
    EXPECT_EQ(run.err, "splash-board: cannot lock board " + hand_.dir().string() + ": " + reason_ + "\n");
    EXPECT_TRUE(ReadWholeFile(hand_.image()) == image);
}

}  // namespace
}  // namespace splash::tool
