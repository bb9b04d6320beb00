// The Windows platform's mapping onto the real API, checked on any host
// against a scripted API layer whose files are a real directory tree: the
// system must see the same answers as from the board's own disk, and nothing
// the disk's rules refuse may reach the real file system.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "FakeHostApi.h"
#include "FileAnswer.h"
#include "FreshDirectory.h"
#include "os/TextEncoding.h"
#include "system/app/SplashUpdateApp.h"
#include "system/app/WindowlessDialogWindow.h"
#include "targets/board/BoardLocation.h"
#include "targets/win32/Win32Platform.h"

namespace splash::win32::testing {
namespace {

namespace fs = std::filesystem;

class TempBoard {
public:
    explicit TempBoard(std::uint32_t blocks = 16) {
        board::BoardConfig config;
        config.flash.blocks = blocks;
        board::CreateBoard(dir(), config, false);
    }
    const fs::path& dir() const { return dir_.path(); }
    fs::path disk() const { return dir_ / "usbdisk"; }
    void Put(const fs::path& relative, const std::string& bytes) const {
        fs::create_directories((disk() / relative).parent_path());
        std::ofstream(disk() / relative, std::ios::binary) << bytes;
    }

private:
    splash::testing::FreshDirectory dir_{"splash-win32"};
};

class Win32PlatformTest : public ::testing::Test {
protected:
    Win32PlatformTest() : board_(board::BoardPlatform::Open(disk_.dir())), platform_(*board_, api_) {}

    // The program's start on a command line too short to be a picture's path:
    // it sets the shell setting and refuses the path. Answers what it printed.
    std::string StartOnAShortPath() {
        std::FILE* console = std::tmpfile();
        EXPECT_NE(console, nullptr);
        if (console == nullptr) return {};
        board_->SetConsole(console);
        board_->SetCommandLine(u"x");
        WindowlessDialogWindow window;
        SplashUpdateApp app(platform_, window);
        app.InitInstance();
        board_->FlushConsole();
        board_->SetConsole(stdout);
        std::fclose(console);
        return platform_.ConsoleText();
    }

    TempBoard disk_;
    FakeHostApi api_;
    std::unique_ptr<board::BoardPlatform> board_;
    Win32Platform platform_;
};

// Every path the system may give, answered by the board's own disk (as on
// Linux) and through the real API's layer (as on Windows): the same file, or
// the same error code.
TEST_F(Win32PlatformTest, FilesOfTheDiskAnswerAsTheBoardsOwnDisk) {
    disk_.Put("Logo.BMP", "the logo");
    disk_.Put("case.bmp", "lower");
    disk_.Put("Case.bmp", "capital");
    disk_.Put("Pics/Sub/Deep.bmp", "deep");
    disk_.Put("Straße.bmp", "street");
    disk_.Put("ÉTÉ.bmp", "summer");
    disk_.Put("empty.bmp", "");
    fs::create_directories(disk_.disk() / "dir.bmp");
    std::ofstream(disk_.dir() / "outside.bmp") << "outside";
    fs::create_symlink("Logo.BMP", disk_.disk() / "inside.bmp");
    fs::create_symlink("../outside.bmp", disk_.disk() / "out.bmp");
    fs::create_symlink("Pics", disk_.disk() / "linkdir");
    ASSERT_EQ(::mkfifo((disk_.disk() / "fifo.bmp").c_str(), 0600), 0);

    const std::u16string paths[] = {
        u"\\usbdisk\\logo.bmp", u"\\USBDISK\\LOGO.BMP", u"\\u\u017Fbdisk\\logo.bmp", u"\\usbdisk\\case.bmp",
        u"\\usbdisk\\CASE.BMP", u"\\usbdisk\\pics\\sub\\deep.bmp", u"\\usbdisk\\straße.bmp",
        u"\\usbdisk\\STRASSE.BMP", u"\\usbdisk\\été.bmp", u"\\usbdisk\\empty.bmp", u"\\usbdisk\\..\\outside.bmp",
        u"\\usbdisk\\.\\logo.bmp", u"\\usbdisk\\pics\\..\\logo.bmp", u"\\usbdisk\\pics\\\\sub\\deep.bmp",
        u"\\usbdisk\\pics/../logo.bmp", u"\\usbdisk\\missing.bmp", u"\\usbdisk\\missing\\x.bmp",
        u"\\usbdisk\\logo.bmp\\x.bmp", u"\\usbdisk\\dir.bmp", u"\\usbdisk\\inside.bmp", u"\\usbdisk\\out.bmp",
        u"\\usbdisk\\linkdir\\sub\\deep.bmp", u"\\usbdisk\\fifo.bmp", u"\\usbdisk\\", u"\\usbdisk\\\xD800.bmp",
        u"\\usbdisk\\logo.bmp:stream", u"\\usbdisk\\pics\\"};
    ExpectSameAnswersAsTheBoard(*board_, platform_, paths);
    // Spot checks that the table meets both kinds of answer.
    EXPECT_EQ(OpenAndRead(platform_, u"\\usbdisk\\CASE.BMP").bytes, "capital");
    EXPECT_EQ(OpenAndRead(platform_, u"\\usbdisk\\case.bmp").bytes, "lower");
    EXPECT_EQ(OpenAndRead(platform_, u"\\usbdisk\\..\\outside.bmp").error, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(OpenAndRead(platform_, u"\\usbdisk\\out.bmp").error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenAndRead(platform_, u"\\usbdisk\\missing\\x.bmp").error, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(board_->OpenHandles(), 0u);
    EXPECT_EQ(api_.OpenFileCount(), 0u);
}

// Only paths built from the disk's listed entries reach the real CreateFileW:
// nothing with a "." or ".." in it, nothing outside the disk, no link.
TEST_F(Win32PlatformTest, OnlyEntriesOfTheDiskReachTheRealFileSystem) {
    disk_.Put("Logo.BMP", "the logo");
    std::ofstream(disk_.dir() / "outside.bmp") << "outside";
    fs::create_symlink("../outside.bmp", disk_.disk() / "out.bmp");
    for (const char16_t* path : {u"\\usbdisk\\..\\outside.bmp", u"\\usbdisk\\out.bmp", u"\\usbdisk\\.\\logo.bmp",
                                 u"\\usbdisk\\logo.bmp\\..\\logo.bmp"}) {
        EXPECT_FALSE(OpenAndRead(platform_, path).opened) << os::Utf16ToUtf8(path);
    }
    EXPECT_TRUE(api_.opened.empty());

    EXPECT_EQ(OpenAndRead(platform_, u"\\USBDISK\\logo.bmp").bytes, "the logo");
    const fs::path disk = fs::absolute(disk_.disk()).lexically_normal();
    ASSERT_EQ(api_.opened.size(), 1u);
    // The disk's directory as the host spells it, then the entry's own name.
    EXPECT_EQ(api_.opened[0], disk.u16string() + u"\\Logo.BMP");
}

TEST_F(Win32PlatformTest, RealFilesHaveHandlesOfTheirOwnThatTheBoardNeverGives) {
    disk_.Put("logo.bmp", "0123456789");
    const HANDLE store = platform_.OpenStore(u"DSK1:");
    const HANDLE file = platform_.CreateFileW(u"\\usbdisk\\logo.bmp", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, 0, NULL_HANDLE);
    ASSERT_TRUE(IsOpenHandle(store));
    ASSERT_TRUE(IsOpenHandle(file));
    EXPECT_NE(static_cast<std::uintptr_t>(file) % 4, static_cast<std::uintptr_t>(store) % 4);
    EXPECT_EQ(board_->OpenHandles(), 1u);  // the store alone
    EXPECT_EQ(platform_.OpenFiles(), 1u);

    // A real file is no device: the board says so, as for its own files.
    DWORD returned = 7;
    EXPECT_FALSE(platform_.DeviceIoControl(file, 0x1, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(platform_.GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(returned, 0u);

    DWORD high = 1;
    EXPECT_EQ(platform_.GetFileSize(file, &high), 10u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(platform_.GetLastError(), NO_ERROR);

    EXPECT_TRUE(platform_.CloseHandle(file));
    EXPECT_EQ(api_.OpenFileCount(), 0u);
    EXPECT_FALSE(platform_.CloseHandle(file));  // closed: now no handle of either
    EXPECT_EQ(platform_.GetLastError(), ERROR_INVALID_HANDLE);
    DWORD read = 5;
    char byte = 0;
    EXPECT_FALSE(platform_.ReadFile(file, &byte, 1, &read, nullptr));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(platform_.GetLastError(), ERROR_INVALID_HANDLE);

    EXPECT_TRUE(platform_.CloseHandle(store));
    EXPECT_EQ(board_->OpenHandles(), 0u);
}

TEST_F(Win32PlatformTest, FailuresOfTheRealFileAreTheBoardsErrorCodes) {
    disk_.Put("logo.bmp", "0123456789");
    const HANDLE file = platform_.CreateFileW(u"\\usbdisk\\logo.bmp", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, 0, NULL_HANDLE);
    ASSERT_TRUE(IsOpenHandle(file));
    char buffer[4];
    DWORD read = 9;
    EXPECT_FALSE(platform_.ReadFile(file, nullptr, 4, &read, nullptr));
    EXPECT_EQ(platform_.GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(read, 0u);

    api_.failReads = true;
    EXPECT_FALSE(platform_.ReadFile(file, buffer, 4, &read, nullptr));
    EXPECT_EQ(platform_.GetLastError(), ERROR_READ_FAULT);
    api_.failSizes = true;
    DWORD high = 0;
    EXPECT_EQ(platform_.GetFileSize(file, &high), INVALID_FILE_SIZE);
    EXPECT_EQ(platform_.GetLastError(), ERROR_READ_FAULT);

    // The board's failure after ours is the one GetLastError tells.
    EXPECT_EQ(platform_.OpenStore(u"DSK9:"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform_.GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(platform_.CloseHandle(file));
}

// What is no read of a file of the disk stays the board's answer, refusals included.
TEST_F(Win32PlatformTest, WritesDevicesAndOtherPathsAreTheBoards) {
    disk_.Put("logo.bmp", "0123456789");
    EXPECT_EQ(platform_.CreateFileW(u"\\usbdisk\\logo.bmp", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, NULL_HANDLE),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform_.GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(platform_.CreateFileW(u"\\usbdisk\\new.bmp", GENERIC_READ, 0, nullptr, 2, 0, NULL_HANDLE),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform_.GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(platform_.CreateFileW(u"\\windows\\logo.bmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, NULL_HANDLE),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform_.GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(platform_.CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, NULL_HANDLE),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform_.GetLastError(), ERROR_INVALID_PARAMETER);
    const HANDLE device = platform_.CreateFileW(u"dsk1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                0, NULL_HANDLE);
    EXPECT_TRUE(IsOpenHandle(device));
    EXPECT_EQ(board_->OpenHandles(), 1u);
    EXPECT_TRUE(api_.opened.empty());
    EXPECT_TRUE(platform_.CloseHandle(device));
}

// The dialog holds the board only while it works; a file of its disk left
// open keeps it held, as one of the board's own handles would.
TEST_F(Win32PlatformTest, AnOpenFileKeepsTheBoardHeld) {
    disk_.Put("logo.bmp", "0123456789");
    board_->HoldOnlyWhileWorking();
    HANDLE file = INVALID_HANDLE_VALUE;
    {
        const auto work = board_->Hold();
        file = platform_.CreateFileW(u"\\usbdisk\\logo.bmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                     NULL_HANDLE);
        ASSERT_TRUE(IsOpenHandle(file));
    }
    EXPECT_TRUE(board_->held());
    EXPECT_TRUE(platform_.CloseHandle(file));
    EXPECT_FALSE(board_->held());
    // Not held, the board refuses the disk as it refuses everything.
    EXPECT_EQ(platform_.CreateFileW(u"\\usbdisk\\logo.bmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, NULL_HANDLE),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform_.GetLastError(), 21u);
    EXPECT_EQ(api_.opened.size(), 1u);  // the one open while it was held
}

TEST_F(Win32PlatformTest, RegistryKeysAreTheRealOnesBehindValuesOfTheSystemsWidth) {
    HKEY shell{};
    DWORD disposition = 0;
    ASSERT_EQ(platform_.RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &shell, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_LE(static_cast<std::uintptr_t>(shell), 0xFFFFFFFFu);
    EXPECT_NE(shell, HKEY_CURRENT_USER);
    HKEY inner{};
    ASSERT_EQ(platform_.RegOpenKeyExW(shell, u"", 0, KEY_ALL_ACCESS, &inner), ERROR_SUCCESS);
    const DWORD one = 1;
    EXPECT_EQ(platform_.RegSetValueExW(inner, u"ShowExt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(platform_.OpenKeys(), 2u);
    EXPECT_EQ(platform_.RegCloseKey(inner), ERROR_SUCCESS);
    EXPECT_EQ(platform_.RegCloseKey(shell), ERROR_SUCCESS);
    EXPECT_EQ(platform_.RegCloseKey(shell), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(platform_.RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    HKEY unused{};
    EXPECT_EQ(platform_.RegOpenKeyExW(HKEY{0x80000002u}, u"Software", 0, KEY_ALL_ACCESS, &unused),
              static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(platform_.RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_ALL_ACCESS, nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));

    EXPECT_EQ(api_.registryCalls,
              (std::vector<std::string>{"create Software\\Test", "open Software\\Test", "set Software\\Test\\ShowExt=4:4",
                                        "close Software\\Test", "close Software\\Test"}));
    EXPECT_EQ(api_.keys.at(u"Software\\Test").at(u"ShowExt"), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(api_.OpenKeyCount(), 0u);
    EXPECT_EQ(platform_.OpenKeys(), 0u);
    EXPECT_EQ(board_->OpenKeys(), 0u);
}

// The program's start writes the shell setting into the real registry, and
// the board's own registry file is left alone.
TEST_F(Win32PlatformTest, TheStartWritesShowExtIntoTheRealRegistry) {
    EXPECT_EQ(StartOnAShortPath(), "The input parameter should be like <\\usbdisk\\xxx.bmp>\n");
    EXPECT_EQ(api_.registryCalls,
              (std::vector<std::string>{
                  "open Software\\Microsoft\\Shell", "create Software\\Microsoft\\Shell",
                  "close Software\\Microsoft\\Shell", "open Software\\Microsoft\\Shell\\FileExplorer",
                  "create Software\\Microsoft\\Shell\\FileExplorer", "close Software\\Microsoft\\Shell\\FileExplorer",
                  "open Software\\Microsoft\\Shell\\FileExplorer\\Settings",
                  "create Software\\Microsoft\\Shell\\FileExplorer\\Settings",
                  "set Software\\Microsoft\\Shell\\FileExplorer\\Settings\\ShowExt=4:4",
                  "close Software\\Microsoft\\Shell\\FileExplorer\\Settings"}));
    EXPECT_FALSE(fs::exists(disk_.dir() / "registry.reg"));
}

// A registry that refuses the keys changes nothing else: the start goes on, silent.
TEST_F(Win32PlatformTest, ARefusedRegistryIsSilent) {
    api_.createFails = 5;
    EXPECT_EQ(StartOnAShortPath(), "The input parameter should be like <\\usbdisk\\xxx.bmp>\n");
    EXPECT_TRUE(api_.keys.empty());
    EXPECT_EQ(platform_.OpenKeys(), 0u);
}

TEST_F(Win32PlatformTest, SleepIsTheRealOne) {
    platform_.Sleep(250);
    EXPECT_EQ(api_.pauses, std::vector<std::uint32_t>{250});
}

}  // namespace
}  // namespace splash::win32::testing
