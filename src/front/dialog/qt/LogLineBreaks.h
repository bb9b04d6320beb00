// The log window's text in two forms: the platform's, in which a line break is
// "\r\n" (or a lone "\n" or "\r", as a message may carry), and the form the
// text document holds, in which every line break is one paragraph separator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace splash::dialog::qt {

inline constexpr char16_t kParagraphSeparator = u'\u2029';
inline constexpr char16_t kLineSeparator = u'\u2028';

// One paragraph separator for each "\r\n", lone "\n" and lone "\r"; every other
// unit as it is.
std::u16string DisplayForm(std::u16string_view platform);

// Where platform position `at` lies in the display form. A position between
// the two units of a "\r\n" lies at the line break.
std::size_t DisplayPosition(std::u16string_view platform, std::size_t at);

// The platform position at which display position `at` begins (the text's
// length at or past the display form's end).
std::size_t PlatformPosition(std::u16string_view platform, std::size_t at);

// What the user typed, in the platform's form: a line break typed or pasted
// into the document (a paragraph or line separator) is "\r\n", as the
// platform's edit control stores it.
std::u16string PlatformFormOfTyped(std::u16string_view display);

}  // namespace splash::dialog::qt
