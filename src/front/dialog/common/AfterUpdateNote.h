// What the dialog adds to its log window after an update, beside the system's messages.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace splash::dialog {

// Given the path the update ran on and the messages it logged, the program's
// own note for the log window, in UTF-8, without its mark or a line end (the
// window adds them); empty for none.
using AfterUpdateNote = std::function<std::string(std::u16string_view path, std::u16string_view messages)>;

}  // namespace splash::dialog
