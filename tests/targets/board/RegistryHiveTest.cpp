#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/BoardTestSupport.h"
#include "targets/board/RegistryHive.h"

namespace splash::board {
namespace {

using namespace testing;

constexpr const char* kShell = "Software\\Microsoft\\Shell";
constexpr const char* kExplorer = "Software\\Microsoft\\Shell\\FileExplorer";
constexpr const char* kSettings = "Software\\Microsoft\\Shell\\FileExplorer\\Settings";

class RegistryHiveTest : public ::testing::Test {
protected:
    std::uint64_t Inode() const {
#ifndef _WIN32
        struct stat status {};
        EXPECT_EQ(::stat(file_.c_str(), &status), 0);
        return status.st_ino;
#else
        return 0;
#endif
    }
    TempDir dir_;
    std::filesystem::path file_ = dir_ / "registry.reg";
};

TEST_F(RegistryHiveTest, AMissingFileIsAnEmptyRegistry) {
    RegistryHive hive = RegistryHive::Load(file_);
    EXPECT_FALSE(hive.KeyExists(kShell));
    EXPECT_TRUE(hive.KeyExists(""));
    EXPECT_EQ(hive.Text(), "REGEDIT4\n\n");
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(RegistryHiveTest, TheShellsThreeKeysBecomeThreeSectionsInOrder) {
    RegistryHive hive = RegistryHive::Load(file_);
    EXPECT_TRUE(hive.CreateKey(kShell));
    EXPECT_TRUE(hive.CreateKey(kExplorer));
    EXPECT_TRUE(hive.CreateKey(kSettings));
    hive.SetDword(kSettings, "ShowExt", 1);
    hive.Save();
    EXPECT_EQ(ReadText(file_),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell\\FileExplorer]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell\\FileExplorer\\Settings]\n"
              "\"ShowExt\"=dword:00000001\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "registry.reg.tmp"));
}

TEST_F(RegistryHiveTest, EverythingElseInTheFileIsKeptByteForByte) {
    const std::string before =
        "REGEDIT4\r\n"
        "; written by hand\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Drivers\\USB]\r\n"
        "\"ShowExt\"=dword:00000007\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Shell\\FileExplorer\\Settings]\r\n"
        "\"Other\"=\"a \\\"quoted\\\" \\\\ text\"\r\n"
        "\"Blob\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "\"showext\"=dword:00000000\r\n"
        "\"Last\"=dword:0000002a\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Control Panel]\r\n"
        "@=\"default\"\r\n";
    WriteText(file_, before);
    RegistryHive hive = RegistryHive::Load(file_);
    EXPECT_FALSE(hive.CreateKey(kSettings));  // it exists, in another case
    hive.SetDword(kSettings, "ShowExt", 1);
    hive.Save();
    std::string expected = before;
    const std::string old = "\"showext\"=dword:00000000";
    expected.replace(expected.find(old), old.size(), "\"ShowExt\"=dword:00000001");
    EXPECT_EQ(ReadText(file_), expected);
    // The value of that name in another root is not this one.
    EXPECT_EQ(hive.ValueText(kSettings, "Blob"), "hex:01,02,\\");
    EXPECT_EQ(hive.ValueText("control panel", ""), "\"default\"");
}

TEST_F(RegistryHiveTest, AValueThatRunsOnOverSeveralLinesIsReplacedWhole) {
    WriteText(file_,
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"V\"=hex:01,\\\n  02,\\\n  03\n\"W\"=dword:00000002\n");
    RegistryHive hive = RegistryHive::Load(file_);
    hive.SetDword("K", "v", 10);
    EXPECT_EQ(hive.Text(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"v\"=dword:0000000a\n\"W\"=dword:00000002\n");
}

// Only the first of two "ShowExt" lines was set: a reader that takes the
// last one still saw the old value.
TEST_F(RegistryHiveTest, SettingAValueGivenTwiceLeavesOneLineWhereTheReaderLooks) {
    WriteText(file_,
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\S]\n\"ShowExt\"=dword:00000000\n\"Keep\"=\"k\"\n\"SHOWEXT\"=hex:00,\\\n  00\n\n"
              "[HKEY_CURRENT_USER\\T]\n\"ShowExt\"=dword:00000005\n\n"
              "[hkey_current_user\\s]\n\"showext\"=-\n\"After\"=dword:00000002");
    RegistryHive hive = RegistryHive::Load(file_);
    EXPECT_EQ(hive.ValueText("S", "ShowExt"), "-");  // the last line of the key's sections
    hive.SetDword("s", "ShowExt", 1);
    EXPECT_EQ(hive.Text(),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\S]\n\"ShowExt\"=dword:00000001\n\"Keep\"=\"k\"\n\n"
              "[HKEY_CURRENT_USER\\T]\n\"ShowExt\"=dword:00000005\n\n"
              "[hkey_current_user\\s]\n\"After\"=dword:00000002");
    EXPECT_EQ(hive.ValueText("S", "ShowExt"), "dword:00000001");
    EXPECT_EQ(hive.ValueText("T", "ShowExt"), "dword:00000005");  // another key's value stays
    hive.Save();
    EXPECT_EQ(RegistryHive::Load(file_).ValueText("S", "showext"), "dword:00000001");

    // A duplicate that is the file's last line, without a line ending.
    WriteText(file_, "REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\"V\"=\"a\"\n\"V\"=\"b\"");
    RegistryHive again = RegistryHive::Load(file_);
    EXPECT_EQ(again.ValueText("S", "V"), "\"b\"");
    again.SetString("S", "V", "c");
    EXPECT_EQ(again.Text(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\"V\"=\"c\"\n");
}

// Found by fuzz_registry: a new value went in straight after a value whose
// last line ends in a backslash, and so was read as part of it.
TEST_F(RegistryHiveTest, ANewValueIsNeverPutWhereItWouldContinueTheOneBefore) {
    const std::pair<std::string, std::string> cases[] = {
        {"REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\"A\"=hex:01,\\\n\n\n",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\"A\"=hex:01,\\\n\n\"ShowExt\"=dword:00000001\n\n"},
        {"REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\"A\"=hex:01,\\\n",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\"A\"=hex:01,\\\n\n\"ShowExt\"=dword:00000001\n"},
        {"REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\"A\"=hex:01,\\",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\"A\"=hex:01,\\\n\n\"ShowExt\"=dword:00000001\n"},
    };
    for (const auto& [before, after] : cases) {
        WriteText(file_, before);
        RegistryHive hive = RegistryHive::Load(file_);
        hive.SetDword("S", "ShowExt", 1);
        EXPECT_EQ(hive.Text(), after);
        EXPECT_EQ(hive.ValueText("S", "ShowExt"), "dword:00000001");
        EXPECT_EQ(hive.ValueText("S", "A"), "hex:01,\\");
    }
}

TEST_F(RegistryHiveTest, NewValuesGoAfterTheSectionsLastValueAndNewKeysAtTheEnd) {
    WriteText(file_,
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"One\"=dword:00000001\n\n[HKEY_CURRENT_USER\\B]\n\"Two\"=\"2\"");
    RegistryHive hive = RegistryHive::Load(file_);
    hive.SetDword("a", "Three", 0xFFFFFFFFu);
    hive.SetString("B", "Four", "x\\y");
    EXPECT_TRUE(hive.CreateKey("C\\D"));
    hive.SetDword("C\\D", "", 0);
    EXPECT_EQ(hive.Text(),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"One\"=dword:00000001\n\"Three\"=dword:ffffffff\n\n"
              "[HKEY_CURRENT_USER\\B]\n\"Two\"=\"2\"\n\"Four\"=\"x\\\\y\"\n\n"
              "[HKEY_CURRENT_USER\\C\\D]\n@=dword:00000000\n");
}

TEST_F(RegistryHiveTest, KeysAreFoundWithoutRegardToCaseAndAboveTheirSections) {
    WriteText(file_, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell]\n");
    RegistryHive hive = RegistryHive::Load(file_);
    EXPECT_TRUE(hive.KeyExists("software\\microsoft\\SHELL"));
    EXPECT_TRUE(hive.KeyExists("Software"));
    EXPECT_TRUE(hive.KeyExists("Software\\Microsoft"));
    EXPECT_FALSE(hive.KeyExists("Software\\Micro"));
    EXPECT_FALSE(hive.KeyExists("Software\\Microsoft\\Shell\\FileExplorer"));
    EXPECT_FALSE(hive.CreateKey("SOFTWARE\\MICROSOFT\\SHELL"));
    EXPECT_EQ(hive.Text(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell]\n");
}

TEST_F(RegistryHiveTest, KeysAndNamesMatchWithoutRegardToCaseForEveryLetter) {
    WriteText(file_, "REGEDIT4\n\n[hkey_current_user\\Software\\\xC3\x9C" "ber]\n\"\xC3\x89t\xC3\xA9\"=dword:00000001\n");
    RegistryHive hive = RegistryHive::Load(file_);
    EXPECT_TRUE(hive.KeyExists("SOFTWARE\\\xC3\xBC" "BER"));  // Über, üBER
    EXPECT_FALSE(hive.CreateKey("software\\\xC3\xBC" "ber"));
    hive.SetDword("software\\\xC3\xBC" "ber", "\xC3\x89T\xC3\x89", 2);
    EXPECT_EQ(hive.Text(), "REGEDIT4\n\n[hkey_current_user\\Software\\\xC3\x9C" "ber]\n\"\xC3\x89T\xC3\x89\"=dword:00000002\n");
}

TEST_F(RegistryHiveTest, SaveReplacesTheFileRatherThanRewritingIt) {
    SPLASH_SKIP_ON_WINDOWS("tells the file that was replaced by its inode number");
    WriteText(file_, "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n");
    const std::uint64_t before = Inode();
    RegistryHive hive = RegistryHive::Load(file_);
    hive.SetDword("A", "X", 3);
    hive.Save();
    EXPECT_NE(Inode(), before);
    EXPECT_EQ(ReadText(file_), "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"X\"=dword:00000003\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "registry.reg.tmp"));
}

TEST_F(RegistryHiveTest, SaveLeavesAFileThatHoldsTheTextAlready) {
    SPLASH_SKIP_ON_WINDOWS("tells the file that was replaced by its inode number");
    WriteText(file_, "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"X\"=dword:00000003\n");
    const std::uint64_t before = Inode();
    RegistryHive hive = RegistryHive::Load(file_);
    EXPECT_FALSE(hive.CreateKey("A"));
    hive.SetDword("a", "X", 3);  // the same value, in the same case
    hive.Save();
    EXPECT_EQ(Inode(), before);

    hive.SetDword("A", "X", 4);
    hive.Save();
    const std::uint64_t changed = Inode();
    EXPECT_NE(changed, before);
    EXPECT_EQ(ReadText(file_), "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"X\"=dword:00000004\n");
    // Saved once, the new text is what the file holds.
    hive.Save();
    EXPECT_EQ(Inode(), changed);
}

TEST_F(RegistryHiveTest, AMissingFileIsWrittenEvenWhenNothingWasSet) {
    RegistryHive hive = RegistryHive::Load(file_);
    hive.Save();
    EXPECT_EQ(ReadText(file_), "REGEDIT4\n\n");
}

}  // namespace
}  // namespace splash::board
