// A Windows program started with no standard handles at all (a service, or a
// parent that hands it none): the program opens each on NUL before anything
// else, and then writes to them as to any stream, its text going nowhere.
// Under Wine a Unix parent cannot start a program so (the launcher opens
// closed descriptors on /dev/null first): the test starts itself that way,
// from Windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "os/ConsoleText.h"
#include "os/ProcessStart.h"

namespace splash::os {
namespace {

constexpr const wchar_t* kChildSetting = L"SPLASH_TEST_STARTED_WITHOUT_STREAMS";

// In the child: each check that fails sets a bit of its exit code.
int ChildChecks() {
    if (!OpenClosedStandardStreams().empty()) return 1;
    int failed = 0;
    const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int fd = 0; fd <= 2; ++fd) {
        const HANDLE handle = ::GetStdHandle(ids[fd]);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_CHAR) failed |= 2;
        if (_get_osfhandle(fd) < 0) failed |= 4;
    }
    // No file the program opens takes a standard stream's number.
    wchar_t name[MAX_PATH];
    wchar_t dir[MAX_PATH];
    if (::GetTempPathW(MAX_PATH, dir) == 0 || ::GetTempFileNameW(dir, L"spl", 0, name) == 0) return failed | 64;
    const int file = _wopen(name, _O_WRONLY | _O_BINARY);
    if (file >= 0 && file <= 2) failed |= 64;
    if (file >= 0) _close(file);
    ::DeleteFileW(name);
    // The program's text, as it writes it, goes nowhere and fails no write.
    MakeConsoleBinary();
    RouteConsoleText();
    if (!WriteConsoleText(stdout, "to stdout\n")) failed |= 8;
    if (!WriteConsoleText(stderr, "to stderr\n")) failed |= 16;
    std::cout << "through std::cout" << std::endl;
    std::cerr << "through std::cerr" << std::endl;
    if (!std::cout.good() || !std::cerr.good()) failed |= 32;
    return failed;
}

TEST(ProcessStartTest, StandardHandlesThatAreNoneAreOpenedOnTheNullDevice) {
    if (::GetEnvironmentVariableW(kChildSetting, nullptr, 0) != 0) std::_Exit(ChildChecks());

    wchar_t self[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring commandLine = std::wstring(L"\"") + self + L"\" --gtest_filter=ProcessStartTest.*";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nullptr;
    start.hStdOutput = INVALID_HANDLE_VALUE;
    start.hStdError = nullptr;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(::SetEnvironmentVariableW(kChildSetting, L"1"));
    const BOOL started =
        ::CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child);
    ::SetEnvironmentVariableW(kChildSetting, nullptr);
    ASSERT_TRUE(started) << "error " << ::GetLastError();
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(child.hProcess, &code);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    // 1: NUL did not open; 2: a handle is not NUL's; 4: the C run-time has no
    // descriptor for it; 8, 16, 32: stdout, stderr, the C++ streams failed a write;
    // 64: a file took a standard stream's number.
    EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace splash::os
