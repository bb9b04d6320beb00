// How the hints recognise a message of the system in what it said: the
// words around each conversion exactly, the conversions by what they print.
#include <gtest/gtest.h>

#include <string_view>

#include "front/cli/SystemSaid.h"

namespace splash::cli {
namespace {

struct Case {
    std::string_view text;
    std::u16string_view format;
    bool instance;
};

TEST(SystemSaidTest, TellsWhetherATextIsWhatAFormatPrints) {
    const Case cases[] = {
        {"Nand_Init: NbBlock = 2048\n", u"Nand_Init: NbBlock = %d\n", true},
        {"FMD_GetInfo: Get NandFlash Info Failed -2\r\n", u"FMD_GetInfo: Get NandFlash Info Failed %d\r\n", true},
        {"Nand_Init: NbBlock = \n", u"Nand_Init: NbBlock = %d\n", false},
        {"Nand_Init: NbBlock = -\n", u"Nand_Init: NbBlock = %d\n", false},
        {"Nand_Init: NbBlock = 12a\n", u"Nand_Init: NbBlock = %d\n", false},
        // The line end is part of the message.
        {"Nand_Init: NbBlock = 2048\r\n", u"Nand_Init: NbBlock = %d\n", false},
        {"Nand_Init: NbBlock = 2048", u"Nand_Init: NbBlock = %d\n", false},
        {"Nand_Init: NbBytePerBlock = 0x20000\n", u"Nand_Init: NbBytePerBlock = 0x%x\n", true},
        {"Nand_Init: NbBytePerBlock = 0x1f\n", u"Nand_Init: NbBytePerBlock = 0x%x\n", true},
        {"Nand_Init: NbBytePerBlock = 0x1F\n", u"Nand_Init: NbBytePerBlock = 0x%x\n", false},
        {"Nand_Init: NbBytePerBlock = 131072\n", u"Nand_Init: NbBytePerBlock = 0x%x\n", false},
        // A number followed by words that begin with a digit.
        {"block 120 of 7\n", u"block %d0 of %d\n", true},
        {"Nand_UpdateSplash: Open device file \\usbdisk\\logo.bmp failed!\n",
         u"Nand_UpdateSplash: Open device file %s failed!\n", true},
        {"Nand_UpdateSplash: Open device file  failed!\n", u"Nand_UpdateSplash: Open device file %s failed!\n", true},
        // A path may hold the words that follow it.
        {"Nand_UpdateSplash: Open device file \\usbdisk\\ failed!\n.bmp failed!\n",
         u"Nand_UpdateSplash: Open device file %s failed!\n", true},
        {"OpenNandDriver: Open device file DSK1: failed!\n", u"Nand_UpdateSplash: Open device file %s failed!\n",
         false},
        // A whole text: nothing after the message.
        {"Nand_UpdateSplash: Open device file \\usbdisk\\logo.bmp failed!\nUpdate is done, reset the system please.\n",
         u"Nand_UpdateSplash: Open device file %s failed!\n", false},
        {"Nand_UpdateSplash: size of \\usbdisk\\a.bmp = 9000 bytes, but only 4096 bytes are left in the reserved "
         "region!\n",
         u"Nand_UpdateSplash: size of %s = %s bytes, but only %s bytes are left in the reserved region!\n", true},
        {"Nand_UpdateSplash: 512 left in \\usbdisk\\图片.bmp, but only read 0!\n",
         u"Nand_UpdateSplash: %d left in %s, but only read %d!\n", true},
        {"注意：\r\n1.必须\r\n", u"注意：\r\n1.必须\r\n", true},
        {"注意：\r\n", u"注意：\r\n1.必须\r\n", false},
        {"100% done", u"100%% done", true},
        {"100%% done", u"100%% done", false},
        // No conversion of the system's: shown as written.
        {"50%q", u"50%q", true},
        {"", u"", true},
        {"update->", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(IsInstanceOf(c.text, c.format), c.instance);
    }
}

TEST(SystemSaidTest, FindsAMessageAmongTheOthersWhereverItStands) {
    constexpr std::string_view said =
        "Nand_Init: 16 reserved blocks with 0 bad blocks.\r\n"
        "start to update splash...\n"
        "Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 9000 bytes\n"
        "update->Nand_UpdateSplash: allocate header block buffer failed!\r\n"
        "splash upadte failed!\n";
    EXPECT_TRUE(Said(said, u"start to update splash...\n"));
    EXPECT_TRUE(Said(said, u"update->"));  // begins no line
    EXPECT_TRUE(Said(said, u"Nand_Init: %d reserved blocks with %d bad blocks.\r\n"));
    EXPECT_TRUE(Said(said, u"Nand_UpdateSplash: size of %s = %s bytes\n"));
    EXPECT_TRUE(Said(said, u"splash upadte failed!\n"));
    EXPECT_FALSE(Said(said, u"splash update failed!\n"));
    EXPECT_FALSE(Said(said, u"Nand_Init: block[%d] was marked as bad block.\r\n"));
    // Its first words alone are not the message.
    EXPECT_FALSE(Said("Nand_UpdateSplash: Open device file \\usbdisk\\logo.bmp",
                      u"Nand_UpdateSplash: Open device file %s failed!\n"));
    EXPECT_FALSE(Said("", u"start to update splash...\n"));
}

}  // namespace
}  // namespace splash::cli
