#include "text/ShellQuoting.h"

#include <algorithm>

namespace splash::text {

namespace {

bool AsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Whether `shell` reads `word` bare as the word it is. Only what is known to
// mean nothing to it stays bare; the bytes of a non-ASCII letter are letters
// to both.
bool ReadsAsItStands(Shell shell, std::string_view word) {
    const std::string_view plain = shell == Shell::Posix ? "/._-+:,@%" : "\\/._-+:";
    return !word.empty() && std::all_of(word.begin(), word.end(), [plain](char c) {
        return AsciiLetterOrDigit(c) || static_cast<unsigned char>(c) >= 0x80 ||
               plain.find(c) != std::string_view::npos;
    });
}

std::string PosixQuoted(std::string_view word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// For the program's command line, as CommandLineToArgvW splits it: in double
// quotes, a quote inside as \", and a run of backslashes before a quote (the
// closing one included) doubled, since there it halves.
std::string SplitAsOneWord(std::string_view word) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;  // the run just before this character
    for (const char c : word) {
        if (c == '"') quoted.append(backslashes + 1, '\\');
        backslashes = c == '\\' ? backslashes + 1 : 0;
        quoted += c;
    }
    quoted.append(backslashes, '\\');
    return quoted + "\"";
}

// cmd takes what stands in double quotes as it is, but knows no \" inside:
// there it would see the quotes end, and a & or | after them start another
// command. A word with a quote in it is therefore given to cmd without quoted
// parts: each character cmd would act on, the quotes too, escaped with ^.
std::string CmdQuoted(std::string_view word) {
    const std::string split = SplitAsOneWord(word);
    if (word.find('"') == std::string_view::npos) return split;
    std::string escaped;
    for (const char c : split) {
        if (std::string_view("\"&|<>()^").find(c) != std::string_view::npos) escaped += '^';
        escaped += c;
    }
    return escaped;
}

}  // namespace

std::string QuotedFor(Shell shell, std::string_view word, Quoting quoting) {
    if (quoting == Quoting::WhereNeeded && ReadsAsItStands(shell, word)) return std::string(word);
    return shell == Shell::Posix ? PosixQuoted(word) : CmdQuoted(word);
}

std::string ShellQuoted(std::string_view word, Quoting quoting) { return QuotedFor(kHostShell, word, quoting); }

std::string UpdateCommand(std::string_view devicePath) { return "splash-update " + ShellQuoted(devicePath); }

}  // namespace splash::text
