// The Windows platform on the real API, under Wine: every path the system may
// give opens the same file, or fails with the same error code, as on the
// board's own disk (which the board reaches through its own seam).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HostTestSupport.h"
#include "board/BoardLocation.h"
#include "board/BoardPlatform.h"
#include "board/WideText.h"
#include "win32/Win32Platform.h"

namespace splash::win32 {
namespace {

namespace fs = std::filesystem;

struct Answer {
    bool opened = false;
    DWORD error = NO_ERROR;
    std::string bytes;
};

Answer Open(Platform& os, const std::u16string& path) {
    const HANDLE file = os.CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, NULL_HANDLE);
    Answer answer;
    if (file == INVALID_HANDLE_VALUE) {
        answer.error = os.GetLastError();
        return answer;
    }
    answer.opened = true;
    char buffer[64];
    DWORD got = 0;
    while (os.ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) answer.bytes.append(buffer, got);
    os.CloseHandle(file);
    return answer;
}

TEST(Win32PlatformReal, FilesOfTheDiskAnswerAsTheBoardsOwnDisk) {
    const fs::path dir = splash::testing::MakeFreshDirectory("splash-win32-board");
    board::BoardConfig config;
    config.flash.blocks = 16;
    board::CreateBoard(dir, config, false);
    const fs::path disk = dir / "usbdisk";
    fs::create_directories(disk / "Pics" / "Sub");
    fs::create_directories(disk / "dir.bmp");
    const auto put = [](const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    };
    put(disk / "Logo.BMP", "the logo");
    put(disk / "Pics" / "Sub" / "Deep.bmp", "deep");
    put(disk / fs::path(u8"Straße.bmp"), "street");
    put(disk / fs::path(u8"ÉTÉ.bmp"), "summer");
    put(disk / fs::path(u8"开机.bmp"), "boot");
    put(dir / "outside.bmp", "outside");
    {
        auto board = board::BoardPlatform::Open(dir);
        Win32Platform platform(*board, RealHostApi());
        const std::u16string paths[] = {
            u"\\usbdisk\\logo.bmp", u"\\USBDISK\\LOGO.BMP", u"\\usbdisk\\pics\\sub\\deep.bmp", u"\\usbdisk\\straße.bmp",
            u"\\usbdisk\\STRASSE.BMP", u"\\usbdisk\\été.bmp", u"\\usbdisk\\开机.bmp", u"\\usbdisk\\..\\outside.bmp",
            u"\\usbdisk\\.\\logo.bmp", u"\\usbdisk\\pics\\..\\logo.bmp", u"\\usbdisk\\pics\\\\sub\\deep.bmp",
            u"\\usbdisk\\pics/sub/deep.bmp", u"\\usbdisk\\missing.bmp", u"\\usbdisk\\missing\\x.bmp",
            u"\\usbdisk\\logo.bmp\\x.bmp", u"\\usbdisk\\dir.bmp", u"\\usbdisk\\", u"\\usbdisk\\logo.bmp:stream",
            u"\\usbdisk\\logo.bmp.", u"\\usbdisk\\logo.bmp ", u"\\usbdisk\\logo~1.bmp", u"\\usbdisk\\pics\\"};
        for (const std::u16string& path : paths) {
            SCOPED_TRACE(board::Utf16ToUtf8(path));
            const Answer onBoard = Open(*board, path);
            const Answer throughApi = Open(platform, path);
            EXPECT_EQ(throughApi.opened, onBoard.opened);
            EXPECT_EQ(throughApi.error, onBoard.error);
            EXPECT_EQ(throughApi.bytes, onBoard.bytes);
        }
        EXPECT_EQ(Open(platform, u"\\usbdisk\\开机.bmp").bytes, "boot");
        EXPECT_EQ(Open(platform, u"\\usbdisk\\logo.bmp.").error, ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(board->OpenHandles(), 0u);
        EXPECT_EQ(platform.OpenFiles(), 0u);
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace splash::win32
