// What the dialog adds to its log window after an update, beside the system's messages.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace splash::gui {

// Given the path the update ran on and the messages it logged, the dialog's
// own note to append to the log window (with its line end), or empty for none.
using AfterUpdateNote =
    std::function<std::u16string(std::u16string_view path, std::u16string_view messages)>;

}  // namespace splash::gui
