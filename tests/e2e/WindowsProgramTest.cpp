// What only the Windows program has: the flash it leaves, byte for byte that
// of this build's program for the same board and picture, and the shell
// setting in the Windows registry. Run when the tests drive splash-update.exe
// under Wine (ProgramUnderTest.h); skipped otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/TestBoard.h"

namespace splash::testing {
namespace {

constexpr const char* kSettingsKey = "HKCU\\Software\\Microsoft\\Shell\\FileExplorer\\Settings";

constexpr const char* kNotWindows = "the tests drive this build's program, not the Windows one";

// The Wine runner, for the registry tool of the Windows program's prefix.
ProgramResult Wine(const std::vector<std::string>& args) {
    const char* wine = std::getenv("SPLASH_TEST_WINE");
    return RunProgram(wine != nullptr ? wine : "wine", args);
}

// The first offset at which the two files differ, or -1 when they are equal, size included.
std::int64_t FirstDifference(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
    if (!left || !right) return 0;
    std::vector<char> x(1 << 20), y(1 << 20);
    std::int64_t offset = 0;
    while (true) {
        left.read(x.data(), static_cast<std::streamsize>(x.size()));
        right.read(y.data(), static_cast<std::streamsize>(y.size()));
        const std::streamsize got = left.gcount();
        if (got != right.gcount()) return offset + std::min(got, right.gcount());
        for (std::streamsize i = 0; i < got; ++i) {
            if (x[static_cast<std::size_t>(i)] != y[static_cast<std::size_t>(i)]) return offset + i;
        }
        if (got == 0) return -1;
        offset += got;
    }
}

// One board and one picture, updated once by each build: a factory bad block
// and a block that fails to erase inside the splash, a name in a script the
// ANSI code page cannot carry. The messages, the exit code and the whole
// nand.img are the same.
TEST(WindowsProgram, LeavesTheFlashOfTheLinuxBuildByteForByte) {
    if (!UpdateIsWindowsProgram()) GTEST_SKIP() << kNotWindows;
    const std::string faults = "  \"faults\": {\"erase_fail\": [19]},";
    TestBoard onLinux({}, faults);
    TestBoard onWindows({}, faults);
    const std::vector<std::uint8_t> picture = MakePicture(5 * kBlock + 4321);
    const std::string name = "\xE5\xBC\x80\xE6\x9C\xBA\xE7\x94\xBB\xE9\x9D\xA2.bmp";  // 开机画面.bmp
    for (TestBoard* board : {&onLinux, &onWindows}) {
        board->MarkBad(17);
        board->PutFile(name, picture);
    }
    const std::vector<std::string> args{"\\usbdisk\\" + name};

    const ProgramResult linux =
        RunProgram(ThisBuildsUpdateProgram(), args, {{"SPLASH_BOARD", onLinux.dir().string()}});
    const ProgramResult windows = Update(onWindows, args);

    ASSERT_EQ(linux.exitCode, 0) << linux.out << linux.err;
    EXPECT_EQ(windows.exitCode, 0);
    EXPECT_EQ(windows.out, linux.out);
    EXPECT_EQ(windows.err, linux.err);
    EXPECT_NE(linux.out.find("erase block[19] failed!"), std::string::npos) << linux.out;
    EXPECT_EQ(FirstDifference(onWindows.image(), onLinux.image()), -1);
    // The Windows program's registry is the Windows one.
    EXPECT_TRUE(std::filesystem::exists(onLinux.dir() / "registry.reg"));
    EXPECT_FALSE(std::filesystem::exists(onWindows.dir() / "registry.reg"));
}

// "ShowExt" is set to 1 in HKEY_CURRENT_USER of the Windows account, whatever
// it was, and the key's other values stay.
TEST(WindowsProgram, WritesShowExtIntoTheWindowsRegistry) {
    if (!UpdateIsWindowsProgram()) GTEST_SKIP() << kNotWindows;
    ASSERT_EQ(Wine({"reg", "add", kSettingsKey, "/v", "ShowExt", "/t", "REG_DWORD", "/d", "0", "/f"}).exitCode, 0);
    ASSERT_EQ(Wine({"reg", "add", kSettingsKey, "/v", "KeptBySplashTest", "/t", "REG_DWORD", "/d", "42", "/f"})
                  .exitCode,
              0);
    TestBoard board;

    const ProgramResult run = Update(board, {" "});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "The input parameter should be like <\\usbdisk\\xxx.bmp>\n");
    const ProgramResult query = Wine({"reg", "query", kSettingsKey});
    EXPECT_EQ(query.exitCode, 0);
    EXPECT_NE(query.out.find("    ShowExt    REG_DWORD    0x1\r\n"), std::string::npos) << query.out;
    EXPECT_NE(query.out.find("    KeptBySplashTest    REG_DWORD    0x2a\r\n"), std::string::npos) << query.out;
    EXPECT_FALSE(std::filesystem::exists(board.dir() / "registry.reg"));
    Wine({"reg", "delete", kSettingsKey, "/v", "KeptBySplashTest", "/f"});
}

}  // namespace
}  // namespace splash::testing
