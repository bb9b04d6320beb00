// Text for a person on stdout and stderr: UTF-8, as the programs make it.
//
// A Windows console shows the bytes it is given in its own code page, so a
// name in another script comes out as other characters there (or as
// question marks under chcp 65001). Where a standard stream is a console,
// its text is written as UTF-16 through the console's own call instead,
// and every name shows as itself in any code page. Anywhere else (a file, a
// pipe, and on POSIX, where a terminal takes UTF-8, everywhere) the bytes go
// out exactly as they are.
#pragma once

#include <cstdio>
#include <string_view>

namespace splash::os {

// From now on std::cout, std::cerr and std::clog write through
// WriteConsoleText, each where its stream is a console (or, on Windows, a
// stream the program was started without: its text goes nowhere, as on
// NUL). Called once at the start of the program, after its standard streams
// are made safe.
void RouteConsoleText();

// Writes `utf8` to `stream`: to a console as its UTF-16, at once, after what
// the stream holds still; anywhere else through the stream itself. A
// character cut at the end of one write waits for the rest of its bytes in
// the next. Answers false when the text did not all go out.
bool WriteConsoleText(std::FILE* stream, std::string_view utf8);

}  // namespace splash::os
