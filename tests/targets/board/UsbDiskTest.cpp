#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/BoardTestSupport.h"
#include "targets/board/UsbDisk.h"

namespace splash::board {
namespace {

using namespace testing;

class UsbDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root_ / "Pictures" / "Deep");
        WriteText(root_ / "Pictures" / "Splash.BMP", "splash");
        WriteText(root_ / "Pictures" / "Deep" / "Logo.bmp", "logo");
        WriteText(root_ / "top.bmp", "top");
        WriteText(dir_ / "secret.bmp", "secret");
        WriteText(root_ / os::PathFromText("Bild-\xC3\x84.bmp"), "umlaut");
#ifndef _WIN32
        // Windows has no FIFOs, and its links need rights a test does not
        // have: there the cases that name these find nothing there at all.
        std::filesystem::create_symlink("../secret.bmp", root_ / "out.bmp");
        std::filesystem::create_symlink("top.bmp", root_ / "in.bmp");
        std::filesystem::create_symlink("Pictures", root_ / "linkdir");
        std::filesystem::create_symlink(dir_.path(), root_ / "outdir");
        ::mkfifo((root_ / "pipe.bmp").c_str(), 0644);
#endif
    }

    // The file's text, or the error that stopped it.
    std::string Opened(std::u16string_view path) const {
        UsbDiskFile file = disk_.Open(path);
        if (!file.opened()) {
            EXPECT_TRUE(file.hostPath.empty());
            return "error " + std::to_string(file.error);
        }
        const std::string byName = ReadText(file.hostPath);
        std::error_code error;
        const std::uint8_t byte = 0;
        EXPECT_FALSE(file.file.WriteAt(std::span(&byte, 1), 0, error)) << "the disk's files open read-only";
        std::uint8_t buffer[64];
        const std::size_t got = file.file.Read(buffer, error);
        const std::string text(reinterpret_cast<const char*>(buffer), got);
        EXPECT_EQ(byName, text) << "the host path names the file opened";
        return text;
    }

    TempDir dir_;
    std::filesystem::path root_ = dir_ / "usbdisk";
    UsbDisk disk_{root_};
};

struct PathCase {
    std::u16string path;
    std::string result;
};

const std::string kNoFile = "error 2";
const std::string kNoPath = "error 3";

TEST_F(UsbDiskTest, PathsResolveOnlyToRegularFilesInsideTheDisk) {
    const PathCase cases[] = {
        {u"\\usbdisk\\pictures\\splash.bmp", "splash"},
        {u"\\USBDISK\\PICTURES\\SPLASH.BMP", "splash"},
        {u"\\UsbDisk\\Pictures\\Splash.BMP", "splash"},
        {u"\\usbdisk\\pictures\\deep\\logo.bmp", "logo"},
        {u"\\usbdisk\\top.bmp", "top"},
        {u"\\usbdisk\\bild-\u00c4.bmp", "umlaut"},
        {u"\\usbdisk\\missing.bmp", kNoFile},
        {u"\\usbdisk\\nowhere\\top.bmp", kNoPath},
        {u"\\usbdisk\\pictures", kNoFile},          // a directory is not a file
        {u"\\usbdisk\\pictures\\", kNoFile},        // nor is an empty name
        {u"\\usbdisk\\", kNoFile},
        {u"\\usbdisk\\..\\secret.bmp", kNoPath},
        {u"\\usbdisk\\pictures\\..\\top.bmp", kNoPath},
        {u"\\usbdisk\\.\\top.bmp", kNoPath},
        {u"\\usbdisk\\pictures\\..", kNoFile},
        {u"\\usbdisk\\pictures\\\\splash.bmp", kNoPath},
        {u"\\usbdisk\\pictures/splash.bmp", kNoFile},  // '/' separates nothing on the device
        {u"\\usbdisk\\top.bmp\\x.bmp", kNoPath},
        {u"\\usbdisk\\out.bmp", kNoFile},              // a link out of the disk
        {u"\\usbdisk\\in.bmp", kNoFile},               // and one within it
        {u"\\usbdisk\\linkdir\\splash.bmp", kNoPath},
        {u"\\usbdisk\\outdir\\secret.bmp", kNoPath},
        {u"\\usbdisk\\pipe.bmp", kNoFile},
        {std::u16string(u"\\usbdisk\\top.bmp\0x", 17), kNoFile},
        {u"\\usbdisk\\\xD800top.bmp", kNoFile},          // an unpaired surrogate names nothing
        // What a Windows file system would take for another name of a file:
        // only a name as the disk lists it opens, on every host.
        {u"\\usbdisk\\PICTUR~1\\splash.bmp", kNoPath},  // a short name
        {u"\\usbdisk\\top.bmp.", kNoFile},                // trailing dots and spaces
        {u"\\usbdisk\\top.bmp ", kNoFile},
        {u"\\usbdisk\\top.bmp:stream", kNoFile},          // a stream of the file
        {u"\\usbdisk\\CON", kNoFile},                     // a device
        {u"\\usbdisk\\usbdisks\\top.bmp", kNoPath},
        {u"\\usbdisks\\top.bmp", kNoPath},
        {u"\\other\\top.bmp", kNoPath},
        {u"usbdisk\\top.bmp", kNoPath},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(Opened(c.path), c.result) << std::string(c.path.begin(), c.path.end());
    }
}

TEST_F(UsbDiskTest, AnExactSpellingWinsOverOnesThatDifferInCase) {
    SPLASH_SKIP_ON_WINDOWS("its file system does not regard case either: names that differ in case are one file");
    WriteText(root_ / "CASE.bmp", "upper");
    WriteText(root_ / "Case.bmp", "title");
    WriteText(root_ / "case.bmp", "lower");
    EXPECT_EQ(Opened(u"\\usbdisk\\case.bmp"), "lower");
    EXPECT_EQ(Opened(u"\\usbdisk\\Case.bmp"), "title");
    EXPECT_EQ(Opened(u"\\usbdisk\\CASE.bmp"), "upper");
    // With no exact spelling the first in byte order is taken, the same every time.
    EXPECT_EQ(Opened(u"\\usbdisk\\cASE.bmp"), "upper");
}

// Names matched without regard to case for A-Z only: '\usbdisk\ÉTÉ2.bmp'
// did not open été2.bmp, though the disk's file system matches every letter.
TEST_F(UsbDiskTest, EveryLetterIsMatchedWithoutRegardToCase) {
    WriteText(root_ / os::PathFromText("\xC3\xA9t\xC3\xA9" "2.bmp"), "summer");                   // été2.bmp
    std::filesystem::create_directory(root_ / os::PathFromText("\xC3\x89" "cole"));                 // École
    WriteText(root_ / os::PathFromText("\xC3\x89" "cole") / os::PathFromText("\xCE\xA3\xCE\xB9\xCF\x83.bmp"), "sigma");  // Σισ.bmp
    WriteText(root_ / "kelvin.bmp", "kelvin");
    WriteText(root_ / os::PathFromText("\xC4\xB1sik.bmp"), "dotless");                               // ısik.bmp
    const PathCase cases[] = {
        {u"\\usbdisk\\\u00C9T\u00C92.bmp", "summer"},
        {u"\\USBDISK\\\u00C9T\u00E92.BMP", "summer"},
        {u"\\usbdisk\\\u00E9cole\\\u03C3\u0399\u03C2.bmp", "sigma"},
        {u"\\usbdisk\\\u00C9COLE\\\u03A3\u0399\u03A3.BMP", "sigma"},
        {u"\\usbdisk\\\u212Aelvin.bmp", "kelvin"},             // the Kelvin sign
        {u"\\u\u017Fbdi\u017Fk\\top.bmp", "top"},              // long s in the disk's own name
        {u"\\usbdisk\\\u0131SIK.bmp", "dotless"},
        {u"\\usbdisk\\ISIK.bmp", kNoFile},                       // ı and I are two letters
        {u"\\usbdisk\\e\u0301t\u00E92.bmp", kNoFile},          // é made of two characters is another name
        // Folding makes no new way out of the disk or into a link.
        {u"\\usbdisk\\\uFF0E\uFF0E\\secret.bmp", kNoPath},   // fullwidth dots are no ".."
        {u"\\usbdisk\\\u00C9cole\\..\\..\\secret.bmp", kNoPath},
        {u"\\usbdisk\\OUT.BMP", kNoFile},
        {u"\\usbdisk\\L\u0130NKD\u0130R\\splash.bmp", kNoPath},
        {u"\\usbdisk\\LINKDIR\\splash.bmp", kNoPath},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(Opened(c.path), c.result) << std::string(c.path.begin(), c.path.end());
    }
    EXPECT_TRUE(UsbDisk::Names(u"\\usbdis\u212A\\x"));
}

// A platform that opens the file with the host's own calls goes by this name.
TEST_F(UsbDiskTest, AnOpenedFileNamesItsHostPathAsStored) {
    const std::pair<std::u16string, std::filesystem::path> cases[] = {
        {u"\\USBDISK\\PICTURES\\SPLASH.BMP", root_ / "Pictures" / "Splash.BMP"},
        {u"\\usbdisk\\pictures\\deep\\LOGO.BMP", root_ / "Pictures" / "Deep" / "Logo.bmp"},
        {u"\\usbdisk\\BILD-\u00e4.bmp", root_ / os::PathFromText("Bild-\xC3\x84.bmp")},
    };
    for (const auto& [device, host] : cases) {
        EXPECT_EQ(disk_.Open(device).hostPath, host) << os::PathText(host);
    }
}

TEST_F(UsbDiskTest, AMissingDiskDirectoryOpensNothing) {
    const UsbDisk none(dir_ / "nothing");
    EXPECT_EQ(none.Open(u"\\usbdisk\\top.bmp").error, ERROR_PATH_NOT_FOUND);
}

TEST_F(UsbDiskTest, NamesAnswersForTheDisksPrefixInAnyCase) {
    EXPECT_TRUE(UsbDisk::Names(u"\\usbdisk\\"));
    EXPECT_TRUE(UsbDisk::Names(u"\\USBDisk\\a.bmp"));
    EXPECT_FALSE(UsbDisk::Names(u"\\usbdisk"));
    EXPECT_FALSE(UsbDisk::Names(u"\\usbdisk2\\a.bmp"));
    EXPECT_FALSE(UsbDisk::Names(u"DSK1:"));
}

TEST_F(UsbDiskTest, HostPathsInsideTheDiskGetTheDevicesName) {
    EXPECT_EQ(disk_.DevicePathFor(root_ / "Pictures" / "Splash.BMP"), u"\\USBDisk\\Pictures\\Splash.BMP");
    EXPECT_EQ(disk_.DevicePathFor(root_ / "Pictures" / "Deep" / "Logo.bmp"),
              u"\\USBDisk\\Pictures\\Deep\\Logo.bmp");
    EXPECT_EQ(disk_.DevicePathFor(root_ / "Pictures" / ".." / "top.bmp"), u"\\USBDisk\\top.bmp");
    EXPECT_EQ(disk_.DevicePathFor(root_ / os::PathFromText("Bild-\xC3\x84.bmp")), u"\\USBDisk\\Bild-\u00c4.bmp");
}

TEST_F(UsbDiskTest, ThroughALinkToTheDiskAFileIsTheSameOne) {
    SPLASH_SKIP_ON_WINDOWS("makes a symbolic link");
    std::filesystem::create_symlink(root_, dir_ / "mounted");
    EXPECT_EQ(disk_.DevicePathFor(dir_ / "mounted" / "top.bmp"), u"\\USBDisk\\top.bmp");
}

TEST_F(UsbDiskTest, HostPathsOutsideTheDiskHaveNoDeviceName) {
    EXPECT_EQ(disk_.DevicePathFor(dir_ / "secret.bmp"), std::nullopt);
    EXPECT_EQ(disk_.DevicePathFor(root_), std::nullopt);
    EXPECT_EQ(disk_.DevicePathFor(root_ / ".." / "secret.bmp"), std::nullopt);
}

TEST_F(UsbDiskTest, AFileBehindALinkOutOfTheDiskHasNoDeviceName) {
    SPLASH_SKIP_ON_WINDOWS("the link out of the disk is a symbolic link");
    EXPECT_EQ(disk_.DevicePathFor(root_ / "outdir" / "secret.bmp"), std::nullopt);
}

TEST_F(UsbDiskTest, AHostNameWithABackslashHasNoDeviceName) {
    SPLASH_SKIP_ON_WINDOWS("a backslash separates the names of a path there");
    WriteText(root_ / "back\\slash.bmp", "x");
    EXPECT_EQ(disk_.DevicePathFor(root_ / "back\\slash.bmp"), std::nullopt);
}

TEST_F(UsbDiskTest, TheDeviceNameOfAFileOpensThatFile) {
    const std::optional<std::u16string> name = disk_.DevicePathFor(root_ / "Pictures" / "Deep" / "Logo.bmp");
    ASSERT_TRUE(name);
    EXPECT_EQ(Opened(*name), "logo");
}

}  // namespace
}  // namespace splash::board
