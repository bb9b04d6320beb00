// The update every dialog window's tests run, whatever the window's toolkit:
// the log's own lines, the picture, the log of its writing and the flash after it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "FakePlatform.h"

namespace splash::testing {

// Shown when the dialog starts.
inline constexpr char16_t kUsageNote[] =
    u"注意：\r\n"
    u"1.必须选择USBDisk目录下的图片文件。\r\n"
    u"2.必须选择8bit的bmp图片。\r\n"
    u"3.系统分辨率将调整为开机图片分辨率，请选择适合屏幕显示的分辨率的图片。\r\n";

// The answer to a path too short to be a picture's.
inline constexpr char16_t kBadParameter[] =
    u"The input parameter should be like <\\usbdisk\\xxx.bmp>\n";

// A picture of 300 bytes: one block's worth, padded on flash. It stands at
// \usbdisk\logo.bmp. "BM" and its own length lead it, as the writer requires.
inline std::vector<std::uint8_t> DialogPicture() {
    std::vector<std::uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::uint8_t header[] = {'B', 'M', 300 & 0xFF, 300 >> 8, 0, 0};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    return bytes;
}

// The log of its writing, after the usage note.
inline constexpr char16_t kWrittenMessages[] =
    u"FMD_GetInfo: Get NandFlash Info successfully\r\n"
    u"Nand_Init: NbBytePerSector = 2048\n"
    u"Nand_Init: NbSectorPerBlock = 64\n"
    u"Nand_Init: NbBytePerBlock = 0x20000\n"
    u"Nand_Init: NbBlock = 2048\n"
    u"Nand_Init: 1024 reserved blocks with 0 bad blocks.\r\n"
    u"start to update splash...\n"
    u"Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 300 bytes\n"
    u"update->#\n"
    u"Update is done, reset the system please.\n";

// The splash area starts at logical block 16; block 16 is good, so it is
// written there: the picture padded with 0xFF, every sector marked.
inline void ExpectDialogPictureOnFlash(const FakePlatform& board) {
    const std::vector<std::uint8_t> picture = DialogPicture();
    const std::uint32_t firstSector = 16 * 64;
    std::vector<std::uint8_t> first = board.flash.SectorData(firstSector);
    ASSERT_EQ(first.size(), 2048u);
    std::vector<std::uint8_t> expected(2048, 0xFF);
    std::copy(picture.begin(), picture.end(), expected.begin());
    EXPECT_EQ(first, expected);
    const FakeFlash::InfoBytes spare{0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF};
    for (std::uint32_t s = firstSector; s < firstSector + 64; ++s) {
        EXPECT_EQ(board.flash.SectorInfoBytes(s), spare) << "sector " << s;
    }
    EXPECT_EQ(board.flash.SectorData(firstSector + 63), std::vector<std::uint8_t>(2048, 0xFF));
}

}  // namespace splash::testing
