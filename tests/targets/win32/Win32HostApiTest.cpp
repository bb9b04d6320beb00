// The real calls behind the Windows platform, under Wine: opening only a
// regular file that is where its path says, the registry of the Windows account. <windows.h> is here only to look at the
// registry afterwards; the calls under test go through HostApi.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HostTestSupport.h"
#include "os/windows/HostApi.h"

namespace splash::win32 {
namespace {

namespace fs = std::filesystem;

class Win32HostApiTest : public ::testing::Test {
protected:
    Win32HostApiTest() {
        fs::create_directories(dir_ / "Pics");
        std::ofstream(dir_ / "Logo.BMP", std::ios::binary) << "the logo";
        std::ofstream(dir_ / "Pics" / "Deep.bmp", std::ios::binary) << "deep";
    }
    std::u16string Dir() const { return dir_.path().u16string(); }

    const splash::testing::FreshDirectory dir_{"splash-win32"};
    os::windows::HostApi& api_ = os::windows::RealHostApi();
};

TEST_F(Win32HostApiTest, OpensOnlyARegularFileWhereItsPathSays) {
    const os::windows::HostOpened logo = api_.OpenForReading(Dir(), u"Logo.BMP");
    ASSERT_NE(logo.handle, 0u);
    std::uint32_t error = 0;
    EXPECT_EQ(api_.FileSize(logo.handle, error), std::optional<std::uint64_t>(8));
    char buffer[16] = {};
    std::uint32_t read = 0;
    EXPECT_TRUE(api_.ReadBytes(logo.handle, buffer, sizeof buffer, read, error));
    EXPECT_EQ(std::string(buffer, read), "the logo");
    EXPECT_TRUE(api_.ReadBytes(logo.handle, buffer, sizeof buffer, read, error));
    EXPECT_EQ(read, 0u);  // the end
    api_.CloseFile(logo.handle);

    EXPECT_NE(api_.OpenForReading(Dir(), u"Pics\\Deep.bmp").handle, 0u);
    // What the real CreateFileW would open but is not that file below the directory:
    // a folder, a walk out and back, another spelling of the name, a file's stream.
    for (const char16_t* relative : {u"Pics", u"Pics\\..\\Logo.BMP", u"logo.bmp", u"Logo.BMP:stream", u"missing.bmp"}) {
        const os::windows::HostOpened refused = api_.OpenForReading(Dir(), relative);
        EXPECT_EQ(refused.handle, 0u) << fs::path(relative).string();
        EXPECT_NE(refused.error, 0u);
        if (refused.handle != 0) api_.CloseFile(refused.handle);
    }
    EXPECT_EQ(api_.OpenForReading(Dir() + u"\\missing", u"Logo.BMP").error, static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Win32HostApiTest, WritesIntoTheRegistryOfTheWindowsAccount) {
    const std::u16string name = u"Software\\SplashUpdateTest" + dir_.path().filename().u16string();
    os::windows::HostKey key = 0;
    std::uint32_t disposition = 0;
    ASSERT_EQ(api_.CreateKey(api_.CurrentUserKey(), name, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, key, disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<std::uint32_t>(REG_CREATED_NEW_KEY));
    const DWORD one = 1;
    EXPECT_EQ(api_.SetValue(key, u"ShowExt", REG_DWORD, reinterpret_cast<const std::uint8_t*>(&one), 4), ERROR_SUCCESS);
    EXPECT_EQ(api_.CloseKey(key), ERROR_SUCCESS);

    os::windows::HostKey again = 0;
    ASSERT_EQ(api_.OpenKey(api_.CurrentUserKey(), name, 0, KEY_ALL_ACCESS, again), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD type = 0;
    DWORD bytes = sizeof value;
    const std::wstring wideName(name.begin(), name.end());
    EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, wideName.c_str(), L"ShowExt", RRF_RT_ANY, &type, &value, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(api_.CloseKey(again), ERROR_SUCCESS);
    EXPECT_EQ(api_.OpenKey(api_.CurrentUserKey(), name + u"\\missing", 0, KEY_ALL_ACCESS, again),
              static_cast<std::int32_t>(ERROR_FILE_NOT_FOUND));
    ::RegDeleteKeyW(HKEY_CURRENT_USER, wideName.c_str());
}

}  // namespace
}  // namespace splash::win32
