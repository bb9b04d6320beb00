// The faults the fuzzers found, each kept from coming back.
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "targets/board/BoardConfig.h"

namespace splash {
namespace {

using splash::testing::EngineFixture;

// A geometry whose block size is not its sectors times their size: the
// writer would hand the flash layer a block buffer of the wrong length.
struct DisagreeingGeometry {
    const char* name;
    std::uint32_t blockBytes;
    std::string blockLine;
};

class DisagreeingGeometries : public EngineFixture, public ::testing::WithParamInterface<DisagreeingGeometry> {};

TEST_P(DisagreeingGeometries, AreRefusedBeforeAnyBufferOrErase) {
    platform.flash.geometry = FlashInfo{2, 2048, GetParam().blockBytes, 64, 2048};
    EXPECT_EQ(Run(u"\\usbdisk\\logo.bmp"), FALSE);
    EXPECT_EQ(Log(), "FMD_GetInfo: Get NandFlash Info successfully\r\n"
                     "Nand_Init: NbBytePerSector = 2048\n"
                     "Nand_Init: NbSectorPerBlock = 64\n"
                     "Nand_Init: NbBytePerBlock = " + GetParam().blockLine + "\n"
                     "Nand_Init: NbBlock = 2048\n"
                     "Nand_Init: NbBytePerBlock must be NbSectorPerBlock x NbBytePerSector!\n"
                     "Make sure that BinFS is installed, which is reuired by the program!\n");
    EXPECT_EQ(platform.flash.erased, std::vector<std::uint32_t>{});
    EXPECT_TRUE(platform.flash.writes.empty());
    ExpectContextEmpty();
}

INSTANTIATE_TEST_SUITE_P(
    FoundFaults, DisagreeingGeometries,
    ::testing::Values(
        // Half of 64 x 2048: the flash layer read the second half from past the buffer.
        DisagreeingGeometry{"BlockSmallerThanItsSectors", 0x10000, "0x10000"},
        // Twice 64 x 2048: every block lost the second half of its piece, and the run said done.
        DisagreeingGeometry{"BlockLargerThanItsSectors", 0x40000, "0x40000"},
        DisagreeingGeometry{"OneByteOff", 0x1FFFF, "0x1ffff"}),
    [](const ::testing::TestParamInfo<DisagreeingGeometry>& info) { return std::string(info.param.name); });

// A number that overflows a double is out_of_range to the JSON library, not
// a parse error; it escaped ParseBoardConfig as a foreign exception.
TEST(FoundFaults, NumberTooLargeInBoardJsonIsABoardError) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"flash": {"blocks": 1e999}})",
         "board.json: damaged: not valid JSON at line 1, column 22 (a number too large to read)"},
        {R"({"faults": {"erase_fail": [-1E400]}})",
         "board.json: damaged: not valid JSON at line 1, column 28 (a number too large to read)"},
    };
    for (const Case& c : cases) {
        try {
            board::ParseBoardConfig(c.json);
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const board::BoardError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace splash
