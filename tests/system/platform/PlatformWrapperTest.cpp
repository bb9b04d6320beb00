// A wrapper changes only the calls it overrides: everything else reaches the
// wrapped platform with its arguments, and its answers come back unchanged.
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "system/platform/PlatformWrapper.h"

namespace splash {
namespace {

using splash::testing::FakePlatform;
using Lines = std::vector<std::string>;

class QuietSleep : public PlatformWrapper {
public:
    using PlatformWrapper::PlatformWrapper;
    void Sleep(DWORD milliseconds) override { slept += milliseconds; }
    DWORD slept = 0;
};

TEST(PlatformWrapper, ForwardsWhatItDoesNotOverride) {
    FakePlatform fake;
    fake.PutFile(u"\\usbdisk\\a.bmp", std::vector<std::uint8_t>{1, 2, 3});
    QuietSleep wrapped(fake);
    Platform& platform = wrapped;

    const HANDLE file = platform.CreateFileW(u"\\usbdisk\\a.bmp", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       0, NULL_HANDLE);
    DWORD high = 9;
    EXPECT_EQ(platform.GetFileSize(file, &high), 3u);
    EXPECT_EQ(high, 0u);
    std::uint8_t bytes[3] = {};
    DWORD read = 0;
    EXPECT_EQ(platform.ReadFile(file, bytes, 3, &read, nullptr), TRUE);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(platform.CloseHandle(file), TRUE);
    EXPECT_EQ(platform.CreateFileW(u"\\usbdisk\\none.bmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, NULL_HANDLE),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform.GetLastError(), fake.GetLastError());
    platform.WriteConsole(u"text");
    platform.Sleep(100);

    EXPECT_EQ(wrapped.slept, 100u);
    EXPECT_EQ(fake.sleeps, std::vector<DWORD>{});
    EXPECT_EQ(fake.console, u"text");
    EXPECT_EQ(fake.CallsNamed({"CreateFileW", "GetFileSize", "ReadFile", "CloseHandle"}).size(), 5u);
    EXPECT_EQ(fake.OpenHandles(), Lines{});
}

}  // namespace
}  // namespace splash
