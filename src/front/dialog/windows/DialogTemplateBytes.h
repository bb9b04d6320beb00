// Dialog template 102 in the form the Windows dialog manager reads from
// memory: a DLGTEMPLATE followed by one DLGITEMTEMPLATE per control.
#pragma once

#include <cstdint>
#include <vector>

#include "system/app/DialogTemplate.h"

namespace splash::dialog::windows {

// The predefined window classes, as a template names them by atom.
inline constexpr std::uint16_t kButtonClassAtom = 0x0080;
inline constexpr std::uint16_t kEditClassAtom = 0x0081;
inline constexpr std::uint16_t kStaticClassAtom = 0x0082;

// Extended styles of the board's window system that desktop Windows does not
// know: the caption's OK button. They are left out of the template built
// here; on the desktop Enter is the dialog's OK.
inline constexpr DWORD kBoardOnlyExtendedStyles = WS_EX_CAPTIONOKBTN;

std::uint16_t ClassAtomOf(ControlKind kind);

// The template's bytes, little-endian: the dialog's style (with DS_SETFONT,
// the font's points and face follow the caption), extended style, item
// count, position and size in dialog units, no menu, the predefined dialog
// class, the caption; then each control on a 4-byte boundary: style,
// extended style 0, position and size, the id as 16 bits (IDC_STATIC is
// 0xFFFF), the class as 0xFFFF and its atom, the text, no creation data.
// The controls go in the template's order, but for a label, which goes just
// before the edit it names (front/dialog/common/AccessibleNames.h).
std::vector<std::uint8_t> BuildDialogTemplateBytes(const DialogTemplate& dialogTemplate);

}  // namespace splash::dialog::windows
