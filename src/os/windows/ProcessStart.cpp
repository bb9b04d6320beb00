// The process on Windows: the standard handles and the C run-time's
// descriptors, binary mode, and the wide command line. <windows.h> and the
// standard library only, besides the wing's own headers.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "os/ProcessStart.h"
#include "os/TextEncoding.h"

namespace splash::os {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::u16string FromWide(const wchar_t* text) {
    std::u16string out;
    for (; *text != L'\0'; ++text) out.push_back(static_cast<char16_t>(*text));
    return out;
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (words == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf16ToUtf8(FromWide(words[i])));
    ::LocalFree(words);
    return arguments;
}

std::string OpenClosedStandardStreams() {
    const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int fd = 0; fd <= 2; ++fd) {
        const HANDLE handle = ::GetStdHandle(ids[fd]);
        ::SetLastError(NO_ERROR);
        const bool names = handle != nullptr && handle != INVALID_HANDLE_VALUE &&
                           (::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR);
        if (!names) {
            const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, 0, nullptr);
            if (nul == INVALID_HANDLE_VALUE || !::SetStdHandle(ids[fd], nul)) {
                return "a standard stream is closed and NUL does not open in its place (error " +
                       std::to_string(::GetLastError()) + ")";
            }
        }
        // The run-time took its descriptors from the handles as they were at
        // start: one that names nothing (-1 closed, -2 no handle) is put on
        // NUL. Its stream (stdin, stdout, stderr) then writes there; one that
        // the run-time made without a descriptor (_fileno -2) cannot be
        // reopened, and writes nowhere already, as NUL would.
        if (_get_osfhandle(fd) >= 0) continue;
        const int nul = _open("NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
        const bool placed = nul == fd || (nul >= 0 && _dup2(nul, fd) == 0);
        if (nul >= 0 && nul != fd) _close(nul);
        if (!placed) return "descriptor " + std::to_string(fd) + " names nothing and NUL does not open in its place";
    }
    return {};
}

// A write to a closed pipe fails with its error; no signal ends the program.
void IgnoreBrokenPipes() {}

void MakeConsoleBinary() {
    // A stream without a descriptor (_fileno -2) has no mode to set.
    for (std::FILE* stream : {stdout, stderr}) {
        if (_fileno(stream) >= 0) _setmode(_fileno(stream), _O_BINARY);
    }
}

}  // namespace splash::os
