// UTF-8 and UTF-16 for the dialog's edges: the program's paths and messages
// come in UTF-8, Windows speaks UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace splash::win32dialog {

// Bytes that are not UTF-8 become U+FFFD, so that a message always shows.
std::u16string Utf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string Utf8(std::u16string_view utf16);

}  // namespace splash::win32dialog
