// How text from the user's input stands in a message: on one line and cut
// short, so that no input, however long or strange, makes a long message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace splash::board {

// No value a person needs to recognise is longer.
inline constexpr std::size_t kShownCharacters = 40;

// `text` cut to at most `maxCharacters` characters, the last three of them
// "..." when it was cut. Invalid UTF-8 shows as U+FFFD and control characters
// as escapes (\n, \t, \r, \xNN), so the result is valid UTF-8 on one line.
std::string Abbreviated(std::string_view text, std::size_t maxCharacters = kShownCharacters);

}  // namespace splash::board
