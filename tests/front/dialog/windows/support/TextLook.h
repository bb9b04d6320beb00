// How a control's text looks, asked of GDI: the colour its parent answers
// for it and the pixels its font draws. The tests of the dialog include the
// system's headers, which never meet <windows.h>; this header names no
// Windows type.
#pragma once

#include <cstdint>
#include <string>

namespace splash::dialog::windows::test {

// The system's normal text colour, COLOR_WINDOWTEXT, as a COLORREF.
std::uint32_t SystemTextColour();

// The text colour `edit` is drawn in: what its parent's handler of
// WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC for a read-only or disabled edit) sets
// on a device context of the edit's, as the edit control asks before it paints.
std::uint32_t TextColourOf(void* edit);

// `text` drawn with the font `control` draws with, black on white.
struct DrawnText {
    int solid = 0;      // pixels of the text colour itself
    int halftone = 0;   // pixels between the text colour and the background
};
DrawnText DrawnWithFontOf(void* control, const std::u16string& text);

}  // namespace splash::dialog::windows::test
