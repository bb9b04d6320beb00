// Whether the system said one of its messages (system/platform/LogMessages.h),
// read from what it wrote: the hints look for the message by its constant,
// so that a message's words stand in one place.
#pragma once

#include <string_view>

namespace splash::cli {

// Whether `text` (UTF-8) is, whole, what `format` prints with some
// arguments: its words as they are, each %d a decimal number (a '-' and
// digits), each %x hexadecimal digits as the system writes them (lower
// case), each %s any text, an empty one included; %% is a '%'.
bool IsInstanceOf(std::string_view text, std::u16string_view format);

// Whether `said` (UTF-8, the system's messages one after another, as on its
// console or in the dialog's log) holds an instance of `format` anywhere.
bool Said(std::string_view said, std::u16string_view format);

}  // namespace splash::cli
