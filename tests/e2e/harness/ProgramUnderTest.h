// Which splash-update the end-to-end tests drive: the program of this build,
// or, when SPLASH_TEST_WINDOWS_PROGRAM names it, the Windows build's
// splash-update.exe, started through the Wine runner that SPLASH_TEST_WINE
// names (the Windows build's wine.sh). The same tests then check that the
// Windows program behaves byte for byte as the Linux one; what cannot hold
// there is skipped with the reason.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace splash::testing {

// True when the tests drive the Windows program.
bool UpdateIsWindowsProgram();

// The words that start `program` before its arguments: the Wine runner and
// the program for the Windows one, the program alone otherwise.
std::vector<std::string> ProgramStart(const std::string& program);

// A host path as the program under test spells it: as it is on Linux; for
// the Windows program, the Windows path Wine gives it ("Z:" and the path with
// backslashes). Board directories, USB disks and files in messages use it.
std::string ProgramPath(const std::filesystem::path& path);

}  // namespace splash::testing

// Skips the rest of a test that cannot hold for the Windows program, saying why.
#define SKIP_FOR_WINDOWS_PROGRAM(reason)                                      \
    do {                                                                      \
        if (::splash::testing::UpdateIsWindowsProgram()) GTEST_SKIP() << reason; \
    } while (false)
