// The Windows platform on the real API, under Wine: every path the system may
// give opens the same file, or fails with the same error code, as on the
// board's own disk (which the board reaches through its own seam).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FileAnswer.h"
#include "HostTestSupport.h"
#include "os/TextEncoding.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/BoardPlatform.h"
#include "targets/win32/Win32Platform.h"

namespace splash::win32 {
namespace {

namespace fs = std::filesystem;
using testing::FileAnswer;
using testing::ExpectSameAnswersAsTheBoard;
using testing::OpenAndRead;

// Builds a small board on disk, puts files of mixed case, non-ASCII names and a directory on it,
// then asks board and platform the same paths and compares the answers.
TEST(Win32PlatformReal, FilesOfTheDiskAnswerAsTheBoardsOwnDisk) {
    const splash::testing::FreshDirectory fresh("splash-win32-board");
    const fs::path& dir = fresh.path();
    board::BoardConfig config;
    config.flash.blocks = 16;
    board::CreateBoard(dir, config, false);
    const fs::path disk = dir / "usbdisk";
    fs::create_directories(disk / "Pics" / "Sub");
    // A directory with a picture's name, so that a path can match an entry that is no file.
    fs::create_directories(disk / "dir.bmp");
    const auto put = [](const fs::path& file, const std::string& bytes) {
        // The stream is a temporary: it closes at the end of this statement, so the bytes are
        // written before anything opens the file.
        std::ofstream(file, std::ios::binary) << bytes;
    };
    put(disk / "Logo.BMP", "the logo");
    put(disk / "Pics" / "Sub" / "Deep.bmp", "deep");
    put(disk / fs::path(u8"Straße.bmp"), "street");
    put(disk / fs::path(u8"ÉTÉ.bmp"), "summer");
    put(disk / fs::path(u8"开机.bmp"), "boot");
    put(dir / "outside.bmp", "outside");
    {
        // The inner block destroys the platform before the board it refers to, and both before the
        // directory they work in.
        auto board = board::BoardPlatform::Open(dir);
        Win32Platform platform(*board, os::windows::RealHostApi());
        // Windows' own path rules drop a trailing dot or space and resolve "..", so such spellings
        // show whether the disk's rules decide instead.
        const std::u16string paths[] = {
            u"\\usbdisk\\logo.bmp", u"\\USBDISK\\LOGO.BMP", u"\\usbdisk\\pics\\sub\\deep.bmp", u"\\usbdisk\\straße.bmp",
            u"\\usbdisk\\STRASSE.BMP", u"\\usbdisk\\été.bmp", u"\\usbdisk\\开机.bmp", u"\\usbdisk\\..\\outside.bmp",
            u"\\usbdisk\\.\\logo.bmp", u"\\usbdisk\\pics\\..\\logo.bmp", u"\\usbdisk\\pics\\\\sub\\deep.bmp",
            u"\\usbdisk\\pics/sub/deep.bmp", u"\\usbdisk\\missing.bmp", u"\\usbdisk\\missing\\x.bmp",
            u"\\usbdisk\\logo.bmp\\x.bmp", u"\\usbdisk\\dir.bmp", u"\\usbdisk\\", u"\\usbdisk\\logo.bmp:stream",
            u"\\usbdisk\\logo.bmp.", u"\\usbdisk\\logo.bmp ", u"\\usbdisk\\logo~1.bmp", u"\\usbdisk\\pics\\"};
        // This proves only that the two agree; the two checks after it pin one success and one
        // refusal to fixed values.
        ExpectSameAnswersAsTheBoard(*board, platform, paths);
        EXPECT_EQ(OpenAndRead(platform, u"\\usbdisk\\开机.bmp").bytes, "boot");
        EXPECT_EQ(OpenAndRead(platform, u"\\usbdisk\\logo.bmp.").error, ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(board->OpenHandles(), 0u);
        EXPECT_EQ(platform.OpenFiles(), 0u);
    }
}

}  // namespace
}  // namespace splash::win32
