// The pieces behind the hints: the BMP header check, why a path does not open
// and the names nearest to it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "FreshDirectory.h"
#include "front/cli/PictureNotOpened.h"
#include "text/PictureHeader.h"

namespace splash::cli {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Header(std::uint32_t declaredSize, std::uint16_t bits) {
    std::vector<std::uint8_t> header(30, 0);
    header[0] = 'B';
    header[1] = 'M';
    for (int i = 0; i < 4; ++i) header[2 + i] = static_cast<std::uint8_t>(declaredSize >> (8 * i));
    header[28] = static_cast<std::uint8_t>(bits);
    header[29] = static_cast<std::uint8_t>(bits >> 8);
    return header;
}

TEST(PictureHeaderTest, NamesTheFirstThingThatIsNotAnEightBitBmp) {
    EXPECT_EQ(text::WhyNotAnEightBitBmp(Header(5000, 8), 5000), std::nullopt);
    EXPECT_EQ(text::WhyNotAnEightBitBmp({}, 0), "its header does not begin with \"BM\"");
    EXPECT_EQ(text::WhyNotAnEightBitBmp(std::vector<std::uint8_t>{'B'}, 1), "its header does not begin with \"BM\"");
    EXPECT_EQ(text::WhyNotAnEightBitBmp(std::vector<std::uint8_t>{'B', 'M', 0}, 3),
              "it is too short for a BMP header (3 bytes)");
    EXPECT_EQ(text::WhyNotAnEightBitBmp(Header(5000, 0x108), 5000), "its header gives 264 bits a pixel, not 8");
    // Both wrong: the bit depth is named first.
    EXPECT_EQ(text::WhyNotAnEightBitBmp(Header(1, 4), 5000), "its header gives 4 bits a pixel, not 8");
    EXPECT_EQ(text::WhyNotAnEightBitBmp(Header(0xFFFFFFFF, 8), 5000),
              "its header gives a size of 4294967295 bytes, but the file holds 5000");
    EXPECT_EQ(text::WhyNotAnEightBitBmp(Header(5000, 1), 5000), "its header gives 1 bit a pixel, not 8");
    EXPECT_EQ(text::WhyNotAnEightBitBmp(std::vector<std::uint8_t>{'B', 'M'}, 1),
              "it is too short for a BMP header (1 byte)");
    // Bytes after the picture leave it an 8-bit BMP.
    EXPECT_EQ(text::WhyNotAnEightBitBmp(Header(5000, 8), 5100), std::nullopt);
}

// What lies past the size the header gives is written with the picture, and
// the boot loader, which reads as far as that size, never shows it.
TEST(PictureHeaderTest, CountsTheBytesAfterThePicture) {
    EXPECT_EQ(text::BytesAfterThePicture(Header(5000, 8), 5000), 0u);
    EXPECT_EQ(text::BytesAfterThePicture(Header(5000, 8), 4000), 0u);
    EXPECT_EQ(text::BytesAfterThePicture(Header(5000, 8), 5001), 1u);
    EXPECT_EQ(text::BytesAfterThePicture(Header(5000, 24), 5100), 100u);
    // A size beyond 32 bits is past any the header can give.
    EXPECT_EQ(text::BytesAfterThePicture(Header(5000, 8), 0x100001388ull), 0x100000000ull);
    EXPECT_EQ(text::BytesAfterThePicture(std::vector<std::uint8_t>{'B', 'M', 0}, 3000), 0u);
    EXPECT_EQ(text::BytesAfterThePictureText(1), "1 byte after the picture is stored but not shown");
    EXPECT_EQ(text::BytesAfterThePictureText(100), "100 bytes after the picture are stored but not shown");
}

class DiskTest : public ::testing::Test {
protected:
    DiskTest() {
        disk_ = root_ / "usbdisk";
        fs::create_directories(disk_);
    }

    void Put(const fs::path& name) {
        fs::create_directories((disk_ / name).parent_path());
        std::ofstream(disk_ / name) << "BM";
    }

    const splash::testing::FreshDirectory root_{"splash-hints"};
    fs::path disk_;
};

TEST_F(DiskTest, SaysWhyAPathDoesNotOpen) {
    Put("pics/a.bmp");
    ASSERT_EQ(::mkfifo((disk_ / "pipe.bmp").c_str(), 0644), 0);
    EXPECT_EQ(WhyNotOpened(u"\\usbdisk\\pipe.bmp", disk_), "\"pipe.bmp\" is not a regular file");
    EXPECT_EQ(WhyNotOpened(u"\\usbdisk\\pics\\\\a.bmp", disk_),
              "it holds an empty name (two backslashes in a row, or one at the end)");
    EXPECT_EQ(WhyNotOpened(u"\\usbdisk\\pics/a.bmp", disk_), "a name with \"/\" in it does not open on the board");
    EXPECT_EQ(WhyNotOpened(u"\\usbdisk\\PICS\\A.BMP", disk_),
              disk_.string() + "/pics/a.bmp opens now; it may have changed while the update ran");
    EXPECT_EQ(WhyNotOpened(u"\\usbdisk\\a.bmp", root_ / "gone"),
              "the USB disk's directory " + (root_ / "gone").string() + " is not there");
}

// A file that opens now may not have opened for the update: the host's
// reason then is named, unless it was that nothing was there.
TEST_F(DiskTest, AFileThatOpensNowNamesTheReasonTheHostGaveTheUpdate) {
    Put("logo.bmp");
    const board::UsbDiskRefusal tooMany{disk_, std::make_error_code(std::errc::too_many_files_open)};
    EXPECT_EQ(WhyNotOpened(u"\\usbdisk\\LOGO.bmp", disk_, tooMany),
              disk_.string() + " could not be read: " + tooMany.error.message());
    const board::UsbDiskRefusal gone{disk_ / "logo.bmp", std::make_error_code(std::errc::no_such_file_or_directory)};
    EXPECT_EQ(WhyNotOpened(u"\\usbdisk\\logo.bmp", disk_, gone),
              disk_.string() + "/logo.bmp opens now; it may have changed while the update ran");
    // A file that is not there now is not there, whatever the update met.
    EXPECT_EQ(WhyNotOpened(u"\\usbdisk\\lgo.bmp", disk_, tooMany),
              "no such file on the USB disk (" + disk_.string() + ")");
}

TEST_F(DiskTest, TheClosestNamesComeNearestFirstAndNotFromTooDeep) {
    Put("logo.bmp");
    Put("Logo1.bmp");
    Put("b/c/d/e/deep.bmp");
    Put("a/x.bmp");
    fs::create_symlink(disk_ / "logo.bmp", disk_ / "logo.bmp.lnk");
    EXPECT_EQ(ClosestFiles(u"\\usbdisk\\LOGO.BMP", disk_, 2),
              (std::vector<std::string>{"\\usbdisk\\logo.bmp", "\\usbdisk\\Logo1.bmp"}));
    // A disk that cannot be listed has no names to offer, not none.
    EXPECT_EQ(ClosestFiles(u"\\usbdisk\\LOGO.BMP", root_ / "gone", 2), std::nullopt);
    const std::vector<std::string> all = FilesOnDisk(disk_).value();
    EXPECT_EQ(std::count(all.begin(), all.end(), "\\usbdisk\\a\\x.bmp"), 1);
    // Four folders down is as far as the search goes; a link is no file.
    EXPECT_EQ(std::count(all.begin(), all.end(), "\\usbdisk\\b\\c\\d\\e\\deep.bmp"), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "\\usbdisk\\logo.bmp.lnk"), 0);
    EXPECT_EQ(all.size(), 3u);
}

// The command the warning gives, run as it stands on a 24-bit picture of two
// colours: its result is what the boot loader shows, an uncompressed 8-bit BMP
// of the same size (ImageMagick's convert made a 1-bit one of it).
TEST_F(DiskTest, TheCommandThatTheWarningGivesMakesAnEightBitBmp) {
    const fs::path in = root_ / "true-colour.bmp";
    const fs::path out = root_ / "eight-bit.bmp";
    {
        std::vector<std::uint8_t> picture(54 + 2 * 12, 0x40);  // 3x2, rows of 9 bytes padded to 12
        const auto put = [&picture](std::size_t at, std::uint32_t value, int size) {
            for (int i = 0; i < size; ++i) picture[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        };
        picture[0] = 'B';
        picture[1] = 'M';
        put(2, static_cast<std::uint32_t>(picture.size()), 4);
        put(6, 0, 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, 3, 4);
        put(22, 2, 4);
        put(26, 1, 2);
        put(28, 24, 2);
        put(30, 0, 4);
        put(34, 24, 4);
        for (std::size_t at = 38; at < 54; ++at) picture[at] = 0;
        picture[54] = 0xFF;  // one blue pixel
        std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(picture.data()),
                                                  static_cast<std::streamsize>(picture.size()));
    }
    ASSERT_EQ(text::WhyNotAnEightBitBmp(std::vector<std::uint8_t>{'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,
                                                            0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0},
                                  78),
              "its header gives 24 bits a pixel, not 8");

    std::string command;
    std::string word;
    for (const char c : std::string(text::kMakeEightBitBmp) + " ") {
        if (c != ' ') {
            word += c;
            continue;
        }
        if (word == "IN") word = in.string();
        if (word == "OUT.bmp") word = out.string();
        command += word + " ";
        word.clear();
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command << " (netpbm: scripts/install-deps.sh test)";

    std::ifstream file(out, std::ios::binary);
    const std::vector<std::uint8_t> made{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_GE(made.size(), 54u);
    EXPECT_EQ(text::WhyNotAnEightBitBmp(std::span(made).first(30), made.size()), std::nullopt);
    const std::optional<text::BmpFacts> facts = text::ReadBmpFacts(made);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->width, 3);
    EXPECT_EQ(facts->height, 2);
    EXPECT_EQ(facts->bitsPerPixel, 8);
    EXPECT_EQ(made[30], 0) << "compressed (BI_RLE8 is 1)";
}

}  // namespace
}  // namespace splash::cli
