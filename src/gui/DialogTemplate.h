// Dialog template 102, the update dialog, as the window is built from it.
#pragma once

#include <span>

namespace splash::gui {

inline constexpr int IDC_STATIC = -1;

enum class ControlKind { PushButton, SingleLineEdit, MultiLineEdit, StaticText };

// Position and size in dialog units.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char16_t* text;
    int x, y, cx, cy;
};

struct DialogTemplate {
    int id;
    const char16_t* caption;
    int cx, cy;  // the client area, in dialog units
    const char16_t* fontFace;
    int fontPoints;
    std::span<const ControlTemplate> controls;  // template order, which is the tab order
};

// IDD_SPLASHUPDATE_DIALOG.
const DialogTemplate& SplashUpdateDialogTemplate();

}  // namespace splash::gui
