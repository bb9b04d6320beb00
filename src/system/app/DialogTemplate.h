// Dialog template 102, the update dialog, as a window is built from it: the
// same record for every window system the dialog runs on.
#pragma once

#include <span>

#include "system/app/WindowTypes.h"

namespace splash {

inline constexpr int IDC_STATIC = -1;

// The kind of control, which names its window class.
enum class ControlKind { PushButton, SingleLineEdit, MultiLineEdit, StaticText };

// Position and size in dialog units; the style bits as the template gives them.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char16_t* text;
    int x, y, cx, cy;
    DWORD style;
};

struct DialogTemplate {
    int id;
    DWORD style;
    DWORD extendedStyle;
    const char16_t* caption;
    int x, y;    // where the dialog appears, in dialog units
    int cx, cy;  // the client area, in dialog units
    const char16_t* fontFace;
    int fontPoints;
    std::span<const ControlTemplate> controls;  // template order, which is the tab order
};

// IDD_SPLASHUPDATE_DIALOG.
const DialogTemplate& SplashUpdateDialogTemplate();

}  // namespace splash
