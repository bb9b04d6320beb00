// The records as bytes, on whatever CPU the tests run on: the board is 32-bit
// little-endian ARM, and the flash layer reads these bytes, not our structs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "system/protocol/FlashRecords.h"
#include "system/platform/StoreInfo.h"

namespace splash {
namespace {

template <typename Record>
std::vector<std::uint8_t> BytesOf(const Record& record) {
    std::vector<std::uint8_t> bytes(sizeof(Record));
    std::memcpy(bytes.data(), &record, sizeof(Record));
    return bytes;
}

TEST(RecordLayout, FlashRequestIsFiveLittleEndianWords) {
    const FlashRequest request{FLASH_OP_WRITE_SECTOR, 0x1400, 64, 0x10000000u, 0x10021000u};
    EXPECT_EQ(BytesOf(request), (std::vector<std::uint8_t>{
                                    0x02, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x40, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x10, 0x02, 0x10}));
}

TEST(RecordLayout, FlashInfoAndSectorInfoKeepTheirFieldOffsets) {
    const FlashInfo info{2, 2048, 0x20000, 64, 2048};
    EXPECT_EQ(BytesOf(info), (std::vector<std::uint8_t>{0x02, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00,
                                                         0x00, 0x00, 0x00, 0x02, 0x00, 0x40, 0x00,
                                                         0x00, 0x08}));
    const SectorInfo sector{0xFFFFFFFFu, 0xFC, 0xFF, 0xFFFF};
    EXPECT_EQ(BytesOf(sector),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF}));
}

TEST(RecordLayout, StoreInfoHoldsItsNamesWhereTheStorageManagerPutsThem) {
    STOREINFO info{};
    info.cbSize = sizeof(STOREINFO);
    info.szDeviceName[0] = u'D';
    info.szStoreName[0] = u'N';
    const std::vector<std::uint8_t> bytes = BytesOf(info);
    ASSERT_EQ(bytes.size(), 240u);
    EXPECT_EQ(bytes[0], 240);
    EXPECT_EQ(bytes[4], 'D');
    EXPECT_EQ(bytes[20], 'N');
}

}  // namespace
}  // namespace splash
