// The board's own small files under hostile hands: a link standing for one
// of them is refused, nothing is read or written through it, and a file the
// board rewrites keeps its mode and owner.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "support/BoardTestSupport.h"
#include "targets/board/AtomicFile.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/BoardPlatform.h"
#include "targets/board/RegistryHive.h"

namespace splash::board {
namespace {

using namespace testing;

const std::string kMustBeRegular = "the board's own files must be regular files in the board directory";

#ifndef _WIN32
struct stat StatusOf(const std::filesystem::path& file) {
    struct stat status {};
    EXPECT_EQ(::lstat(file.c_str(), &status), 0) << file;
    return status;
}
#endif

class OwnFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SPLASH_SKIP_ON_WINDOWS("every case here stands a symbolic link for a file, or asks for POSIX modes and owners");
#ifndef _WIN32
        config_.flash = SmallGeometry();
        CreateBoard(board_, config_, false);
        std::filesystem::create_directory(outside_);
        // A private file of another user's, such as a program run as root can read.
        WriteText(secret_, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Secret]\n\"Password\"=\"hunter2\"\n");
        ::chmod(secret_.c_str(), 0600);
#endif
    }

    std::string OpenError() {
        try {
            BoardPlatform::Open(board_);
        } catch (const BoardError& error) {
            return error.what();
        }
        return "opened";
    }

    TempDir dir_;
    std::filesystem::path board_ = dir_ / "board";
    std::filesystem::path outside_ = dir_ / "outside";
    std::filesystem::path secret_ = outside_ / "secret.reg";
    BoardConfig config_;
    ScopedEnv wait_{"SPLASH_BOARD_WAIT", "0"};
};

TEST_F(OwnFilesTest, ALinkStandingForAnOwnFileIsRefusedNamingIt) {
#ifndef _WIN32
    struct Case {
        const char* name;
        std::filesystem::path target;  // relative to outside_
    };
    const std::string savedConfig = ReadText(board_ / "board.json");
    WriteText(outside_ / "board.json", savedConfig);
    const Case cases[] = {
        {"registry.reg", "secret.reg"},    // its text would have been copied into a world-readable file
        {"registry.reg", "nowhere.reg"},   // a dangling link, not an empty registry
        {".lock", "made-by-the-lock"},     // the lock would have made this file
        {".lock", "secret.reg"},
        {"board.json", "board.json"},      // a valid board, but not this directory's own
    };
    for (const Case& c : cases) {
        const std::filesystem::path link = board_ / c.name;
        std::filesystem::remove(link);
        std::filesystem::create_symlink(outside_ / c.target, link);

        EXPECT_EQ(OpenError(), link.string() + " is a symbolic link: " + kMustBeRegular) << c.name;

        EXPECT_FALSE(std::filesystem::exists(outside_ / "made-by-the-lock")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(outside_ / "nowhere.reg")) << c.name;
        EXPECT_EQ(StatusOf(secret_).st_mode & 07777, 0600u);
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
        std::filesystem::remove(link);
    }
    WriteText(board_ / "board.json", savedConfig);
    EXPECT_EQ(OpenError(), "opened");

    // Nor anything else that is not a regular file.
    std::filesystem::create_directory(board_ / "registry.reg");
    EXPECT_EQ(OpenError(), (board_ / "registry.reg").string() + " is not a regular file: " + kMustBeRegular);
#endif
}

TEST_F(OwnFilesTest, TheReadersThemselvesRefuseLinks) {
#ifndef _WIN32
    const std::filesystem::path link = dir_ / "registry.reg";
    std::filesystem::create_symlink(secret_, link);
    const std::string refusal = link.string() + " is a symbolic link: " + kMustBeRegular;
    try {
        RegistryHive::Load(link);
        ADD_FAILURE();
    } catch (const BoardError& error) {
        EXPECT_EQ(error.what(), refusal);
    }
    try {
        LoadBoardConfig(link);
        ADD_FAILURE();
    } catch (const BoardError& error) {
        EXPECT_EQ(error.what(), refusal);
    }
    try {
        WriteFileAtomically(link, "new");
        ADD_FAILURE();
    } catch (const BoardError& error) {
        EXPECT_EQ(error.what(), refusal);
    }
    EXPECT_EQ(ReadText(secret_), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Secret]\n\"Password\"=\"hunter2\"\n");
#endif
}

// The temporary file was opened with O_TRUNC: a link at its name truncated,
// then overwrote, whatever it pointed at.
TEST_F(OwnFilesTest, ALinkAtATemporaryNameIsRemovedNotWrittenThrough) {
#ifndef _WIN32
    const std::string secretText = ReadText(secret_);
    std::filesystem::create_symlink(secret_, board_ / "registry.reg.tmp");
    RegistryHive hive = RegistryHive::Load(board_ / "registry.reg");
    hive.SetDword("A", "X", 1);
    hive.Save();
    EXPECT_EQ(ReadText(secret_), secretText);
    EXPECT_EQ(ReadText(board_ / "registry.reg"), "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"X\"=dword:00000001\n");
    EXPECT_FALSE(std::filesystem::exists(board_ / "registry.reg.tmp"));

    // The names a new board is built under: board.json's temporary, the image's
    // other name, and where the image was once built.
    for (const char* name : {"board.json.tmp", "nand-1.img", "nand.img.tmp"}) {
        std::filesystem::create_symlink(secret_, board_ / name);
    }
    CreateBoard(board_, config_, true);
    EXPECT_EQ(ReadText(secret_), secretText);
    EXPECT_EQ(ReadAll(board_ / "nand-1.img"), std::vector<std::uint8_t>(kSmallImageBytes, 0xFF));
    EXPECT_FALSE(std::filesystem::is_symlink(board_ / "nand-1.img"));
    EXPECT_FALSE(std::filesystem::exists(board_ / "board.json.tmp"));
    EXPECT_FALSE(std::filesystem::exists(board_ / "nand.img.tmp"));
#endif
}

TEST_F(OwnFilesTest, ARewrittenFileKeepsItsModeAndOwner) {
#ifndef _WIN32
    const std::filesystem::path file = board_ / "registry.reg";
    for (const mode_t mode : {0600u, 0640u, 0604u}) {
        WriteText(file, "REGEDIT4\n\n");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        WriteFileAtomically(file, "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n");
        EXPECT_EQ(StatusOf(file).st_mode & 07777, mode);
    }
    // Run as root on a user's board, the file stays the user's.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), 1234, 1235), 0);
        WriteFileAtomically(file, "REGEDIT4\n");
        EXPECT_EQ(StatusOf(file).st_uid, 1234u);
        EXPECT_EQ(StatusOf(file).st_gid, 1235u);
    }
    // A new file takes the usual mode.
    const mode_t mask = ::umask(022);
    WriteFileAtomically(board_ / "fresh.txt", "x");
    ::umask(mask);
    EXPECT_EQ(StatusOf(board_ / "fresh.txt").st_mode & 07777, 0644u);
#endif
}

}  // namespace
}  // namespace splash::board
