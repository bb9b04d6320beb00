// Runs splash-board.exe, the one beside this test program, with CreateProcessW
// and two pipes. Only <windows.h> and the standard library here.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "ToolRunner.h"

namespace splash::tool::testing {

namespace {

std::wstring Wide(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
}

// One argument quoted as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');  // before the closing quote
    return out + L"\"";
}

std::filesystem::path ToolBesideThisProgram() {
    std::wstring self(32768, L'\0');
    const DWORD units = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    self.resize(units);
    return std::filesystem::path(self).parent_path() / L"splash-board.exe";
}

bool StartsWithName(const std::wstring& entry, const wchar_t* name) {
    const std::wstring prefix = std::wstring(name) + L"=";
    return entry.size() >= prefix.size() &&
           ::CompareStringOrdinal(entry.data(), static_cast<int>(prefix.size()), prefix.data(),
                                  static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

// This process's environment without the variables that lead to a board,
// and the default board's place under `home`.
std::wstring ChildEnvironment(const std::filesystem::path& home) {
    std::wstring block;
    wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring text = entry;
        if (StartsWithName(text, L"SPLASH_BOARD") || StartsWithName(text, L"XDG_DATA_HOME") ||
            StartsWithName(text, L"HOME") || StartsWithName(text, L"LOCALAPPDATA")) {
            continue;
        }
        block += text;
        block += L'\0';
    }
    ::FreeEnvironmentStringsW(strings);
    for (const wchar_t* name : {L"HOME=", L"LOCALAPPDATA="}) {
        block += name + home.wstring();
        block += L'\0';
    }
    block += L'\0';
    return block;
}

// Reads a pipe to its end.
void Drain(HANDLE pipe, std::string& sink) {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) sink.append(buffer, got);
    ::CloseHandle(pipe);
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& args, const std::filesystem::path& home) {
    const std::filesystem::path program = ToolBesideThisProgram();
    std::wstring commandLine = Quoted(program.wstring());
    for (const std::string& argument : args) commandLine += L" " + Quoted(Wide(argument));
    std::wstring environment = ChildEnvironment(home);

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!::CreatePipe(&outRead, &outWrite, &inherited, 0) || !::CreatePipe(&errRead, &errWrite, &inherited, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
    // The child gets the write ends only.
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    // No console input: a test never types.
    HANDLE nothing = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                   OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                                          &process);
    const DWORD startError = started ? 0 : ::GetLastError();
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    if (nothing != INVALID_HANDLE_VALUE) ::CloseHandle(nothing);
    if (!started) {
        ::CloseHandle(outRead);
        ::CloseHandle(errRead);
        throw std::runtime_error("CreateProcessW failed for splash-board.exe: error " + std::to_string(startError));
    }
    ToolResult result;
    // Both pipes are drained together so that neither can fill up and stall the tool.
    std::thread errors(Drain, errRead, std::ref(result.err));
    Drain(outRead, result.out);
    errors.join();
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return result;
}

}  // namespace splash::tool::testing
