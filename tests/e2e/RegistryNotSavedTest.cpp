// splash-update on a disk that will not take registry.reg (full: ENOSPC),
// made so by strace on the registry file's writes alone. The picture is on
// the flash and the boot loader shows it: the exit code says so, stdout is
// the update's as ever, and one line on stderr tells which value was not
// saved and why.
#include <gtest/gtest.h>

#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/SplashShown.h"
#include "harness/TestBoard.h"
#include "harness/UnderStrace.h"

namespace splash::testing {
namespace {

struct RegistryFault {
    const char* name;
    const char* calls;  // the system calls that fail, on the new text's file alone
    const char* step;   // what the program says it could not do
    const char* file;   // and to which file, in the board directory
};

void PrintTo(const RegistryFault& fault, std::ostream* out) { *out << fault.name; }

class RegistryNotSaved : public ::testing::TestWithParam<RegistryFault> {};

TEST_P(RegistryNotSaved, AfterThePictureLeavesExitZeroAndOneLine) {
    SKIP_FOR_WINDOWS_PROGRAM("the Windows program writes the shell setting into the Windows registry, not the "
                             "board's registry.reg");
    if (const std::string why = WhyNoStrace(); !why.empty()) GTEST_SKIP() << why;
    const TestGeometry geometry{64, 64, 2048, 64};
    const std::vector<std::uint8_t> picture = MakePicture(3 * kBlock + 500, 2);
    // The run as it goes on a disk that takes everything, for its stdout.
    TestBoard twin(geometry);
    twin.PutFile("logo.bmp", picture);
    const ProgramResult usual = Update(twin, {"\\usbdisk\\logo.bmp"});
    ASSERT_EQ(usual.exitCode, 0) << usual.out << usual.err;

    TestBoard board(geometry);
    board.PutFile("logo.bmp", picture);
    const RegistryFault& fault = GetParam();
    const ProgramResult run = RunUnderStrace(
        {"-f", "-qq", "-o", "/dev/null", "-P", (board.dir() / "registry.reg.tmp").string(), "-e",
         std::string("trace=") + fault.calls, "-e", std::string("inject=") + fault.calls + ":error=ENOSPC",
         SplashUpdateProgram(), "\\usbdisk\\logo.bmp"},
        {{"SPLASH_BOARD", board.boardEnv()}});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, usual.out);
    EXPECT_EQ(run.err, "splash-update: the registry value ShowExt in "
                       "HKEY_CURRENT_USER\\Software\\Microsoft\\Shell\\FileExplorer\\Settings was not saved: " +
                           std::string(fault.step) + " " + (board.dir() / fault.file).string() +
                           ": No space left on device\n");
    EXPECT_EQ(SplashShown(board, MakePicture(picture.size(), 1), picture), Shown::New);
    EXPECT_FALSE(std::filesystem::exists(board.dir() / "registry.reg"));
    EXPECT_FALSE(std::filesystem::exists(board.dir() / "registry.reg.tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RegistryNotSaved,
    ::testing::Values(RegistryFault{"WriteOfTheNewText", "pwrite64,write", "cannot write", "registry.reg.tmp"},
                      RegistryFault{"RenameOverTheOldFile", "rename,renameat,renameat2", "cannot replace",
                                    "registry.reg"}),
    [](const ::testing::TestParamInfo<RegistryFault>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splash::testing
