// How the programs write a command they suggest to a person, so that the shell
// it is typed into hands each word on as it is shown: a POSIX shell on Linux,
// cmd on Windows. The host's shell is chosen when the program is built.
#pragma once

#include <string>
#include <string_view>

namespace splash::text {

enum class Shell { Posix, Cmd };

// The shell a person types the suggestions of this build into.
inline constexpr Shell kHostShell =
#ifdef _WIN32
    Shell::Cmd;
#else
    Shell::Posix;
#endif

// How much quoting a word of a suggestion gets.
enum class Quoting {
    // In quotes whatever it holds: a picture's path, whose backslashes a POSIX
    // shell would take away, is shown in the form that always works.
    Always,
    // Bare where the shell reads the word as it stands, else in quotes: a
    // directory of this computer, which a person reads more easily bare. It is
    // named in full, never as ~/...: a ~ is the shell's only at a word's start
    // and means nothing to cmd.
    WhereNeeded,
};

// `word` as one word that `shell` reads back as it is. A POSIX shell gets it
// in single quotes, a quote inside as '\'' ('it'\''s'). cmd gets it in double
// quotes, the backslashes before a quote doubled, as the program splits its
// command line (CommandLineToArgvW); a word with a quote in it, which no file
// name holds, is escaped for cmd instead (^"say \^"hi\^"^"). cmd still reads a
// %NAME% as a variable, but a board's paths rarely hold a percent sign.
std::string QuotedFor(Shell shell, std::string_view word, Quoting quoting = Quoting::Always);

// `word` for the shell of this host.
std::string ShellQuoted(std::string_view word, Quoting quoting = Quoting::Always);

// The picture the programs' examples name.
inline constexpr std::string_view kExamplePicture = "\\usbdisk\\logo.bmp";

// The command that writes the picture at `devicePath`, for the shell of this
// host: splash-update '\usbdisk\logo.bmp' (cmd: splash-update "\usbdisk\logo.bmp").
std::string UpdateCommand(std::string_view devicePath = kExamplePicture);

}  // namespace splash::text
