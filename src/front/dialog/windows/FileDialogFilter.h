// The file chooser's filter, from the dialog's notation to the common dialog's.
#pragma once

#include <string>

namespace splash::dialog::windows {

// "shown|pattern|" pairs, the framework's notation, as the common open-file
// dialog takes them: each part ended by a NUL and the list by a second one
// ("bmp|*.bmp|" is "bmp\0*.bmp\0\0"). The list ends at its first empty
// part (the "||" that may end the framework's lists), since the common dialog
// stops there, or after its last complete pair; a null or empty filter gives
// an empty string, which asks for no filter at all.
std::u16string FileDialogFilter(const char16_t* pipeSeparated);

}  // namespace splash::dialog::windows
