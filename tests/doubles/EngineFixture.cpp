/*
 * Builds the geometries and byte patterns that engine tests feed in, and brackets each test. SetUp
 * starts the dialog and then wipes its traces, so a test sees only what it caused itself. TearDown
 * fails the test if the fake platform noted misuse or a mapping is still live.
 */
#include "EngineFixture.h"

#include "system/splash/SplashUpdate.h"

namespace splash::testing {

FlashInfo Geometry(std::uint32_t blockBytes, std::uint32_t blocks, std::uint16_t sectorBytes) {
    FlashInfo info{};
    info.FlashType = 2;
    info.NbBlock = blocks;
    info.NbBytePerBlock = blockBytes;
    // The quotient must fit 16 bits: 0x20000 / 2048 gives 64.
    info.NbSectorPerBlock = static_cast<std::uint16_t>(blockBytes / sectorBytes);
    info.NbBytePerSector = sectorBytes;
    return info;
}

std::vector<std::uint8_t> Pattern(std::size_t bytes, std::uint8_t seed) {
    std::vector<std::uint8_t> data(bytes);
    // A linear congruential generator, so a seed always yields the same bytes. Its top byte is
    // taken because the low bits repeat soonest.
    std::uint32_t state = 0x9E3779B9u * (seed + 1u);
    for (std::uint8_t& byte : data) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return data;
}

std::vector<std::uint8_t> PicturePattern(std::size_t bytes, std::uint8_t seed) {
    std::vector<std::uint8_t> data = Pattern(bytes, seed);
    if (bytes >= 1) data[0] = 'B';
    if (bytes >= 2) data[1] = 'M';
    // Little-endian length: 300 (0x12C) becomes 2C 01 00 00. Below 6 bytes there is no room for it
    // and the pattern stays.
    for (std::size_t i = 0; i < 4 && bytes >= 6; ++i) data[2 + i] = static_cast<std::uint8_t>(bytes >> (8 * i));
    return data;
}

void EngineFixture::SetUp() {
    dialog.OnInitDialog();
    ClearLog();
    platform.ClearCalls();
}

void EngineFixture::TearDown() {
    EXPECT_EQ(platform.faults, std::vector<std::string>{}) << "the platform was misused";
    EXPECT_EQ(platform.LiveMappings(), 0u) << "a target mapping outlived its request";
}

void EngineFixture::ExpectContextEmpty() {
    const NandContext& n = dialog.Nand();
    EXPECT_EQ(n.BlockDataBuffer, nullptr);
    EXPECT_EQ(n.SectorInfoBuffer, nullptr);
    EXPECT_EQ(n.ReservedBlockStatus, nullptr);
    EXPECT_EQ(n.ReservedBlockUnread, nullptr);
    EXPECT_EQ(n.CachedFlashInfo, nullptr);
    EXPECT_EQ(n.DriverHandle, NULL_HANDLE);
    EXPECT_EQ(n.Initialized, FALSE);
    // An empty context points at its own record, not at null.
    EXPECT_EQ(n.NandFlashInfoPtr, &n.NandFlashInfo);
    EXPECT_EQ(platform.LiveAllocations(), 0u);
    EXPECT_EQ(platform.OpenHandles(), std::vector<std::string>{});
    EXPECT_EQ(platform.LiveMappings(), 0u);
}

BOOL EngineFixture::Run(std::u16string_view path) {
    // The update is given a writable buffer, so it works on this copy.
    runPath.assign(path);
    return RunSplashUpdate(dialog, runPath.data());
}

}  // namespace splash::testing
