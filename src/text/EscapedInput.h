// How text from the user's input stands in a message: on one line and cut
// short, so that no input, however long or strange, makes a long message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace splash::text {

// No value a person needs to recognise is longer.
inline constexpr std::size_t kShownCharacters = 40;

// `text` as it is shown in a message, whole: invalid UTF-8 as U+FFFD, the
// control characters as escapes (\n, \t, \r, \xNN for the other C0 ones and
// DEL, \u0080 to \u009f for C1), so the result is valid UTF-8 on one line
// and sends a terminal nothing but characters. A file name or path from the
// user's disk goes through it before it stands in a line on stderr.
std::string Escaped(std::string_view text);

// `text` shown as Escaped() shows it, cut to at most `maxCharacters`
// characters, the last three of them "..." when it was cut.
std::string Abbreviated(std::string_view text, std::size_t maxCharacters = kShownCharacters);

}  // namespace splash::text
