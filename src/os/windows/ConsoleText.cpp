// Console text on Windows: UTF-16 through WriteConsoleW where a standard
// stream is a console, the bytes as they are anywhere else.
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <streambuf>

#include "os/ConsoleText.h"
#include "os/windows/Utf8Pieces.h"

namespace splash::os {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

// The console that `stream` writes to, or null when it writes to none.
HANDLE ConsoleOf(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return nullptr;
    const std::intptr_t native = _get_osfhandle(fd);
    if (native == -1 || native == -2) return nullptr;
    const HANDLE handle = reinterpret_cast<HANDLE>(native);
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// A stream that the run-time made without a descriptor, for a program
// started with no handle for it (_fileno -2): it cannot be reopened, and its
// text goes nowhere, as on the NUL that OpenClosedStandardStreams gave the
// handle and the descriptor.
bool Detached(std::FILE* stream) { return _fileno(stream) < 0; }

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool WriteUnits(HANDLE console, std::u16string_view text) {
    // In pieces the console takes at once; a pair of surrogates stays in one.
    constexpr std::size_t kPiece = 8192;
    while (!text.empty()) {
        std::size_t units = std::min(text.size(), kPiece);
        if (units < text.size() && IsHighSurrogate(text[units - 1])) --units;
        DWORD written = 0;
        if (!::WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.data()), static_cast<DWORD>(units),
                             &written, nullptr) ||
            written == 0) {
            return false;
        }
        text.remove_prefix(std::min<std::size_t>(written, text.size()));
    }
    return true;
}

// Each standard stream's text on its way, for a character cut between two writes.
Utf8Pieces& PiecesOf(std::FILE* stream) {
    static Utf8Pieces out;
    static Utf8Pieces err;
    return stream == stdout ? out : err;
}

// A stream buffer that hands every byte on to WriteConsoleText at once.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(std::FILE* stream) : stream_(stream) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return WriteConsoleText(stream_, std::string_view(&byte, 1)) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        return WriteConsoleText(stream_, std::string_view(text, static_cast<std::size_t>(size))) ? size : 0;
    }

private:
    std::FILE* stream_;
};

}  // namespace

void RouteConsoleText() {
    // Never destroyed: the streams flush their buffers at exit, after every
    // object of the program has gone.
    if (ConsoleOf(stdout) != nullptr || Detached(stdout)) std::cout.rdbuf(new ConsoleBuffer(stdout));
    if (ConsoleOf(stderr) != nullptr || Detached(stderr)) {
        auto* buffer = new ConsoleBuffer(stderr);
        std::cerr.rdbuf(buffer);
        std::clog.rdbuf(buffer);
    }
}

bool WriteConsoleText(std::FILE* stream, std::string_view utf8) {
    if ((stream == stdout || stream == stderr) && Detached(stream)) return true;
    const HANDLE console = stream == stdout || stream == stderr ? ConsoleOf(stream) : nullptr;
    if (console == nullptr) return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
    std::fflush(stream);
    return WriteUnits(console, PiecesOf(stream).Take(utf8));
}

}  // namespace splash::os
