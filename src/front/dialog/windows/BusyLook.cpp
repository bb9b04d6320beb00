#include "front/dialog/windows/BusyLook.h"

namespace splash::dialog::windows {

BusyLook::BusyLook(calls::WindowHandle dialog, const std::vector<calls::WindowHandle>& controls)
    : focus_(calls::Focus()), cursor_(calls::ShowWaitCursor()) {
    for (calls::WindowHandle control : controls) {
        if (control == nullptr || !calls::IsEnabled(control)) continue;
        calls::Enable(control, false);
        disabled_.push_back(control);
    }
    calls::PaintNow(dialog);
}

BusyLook::~BusyLook() {
    calls::DropQueuedInput();
    for (calls::WindowHandle control : disabled_) calls::Enable(control, true);
    calls::SetCursor(cursor_);
    if (focus_ != nullptr && calls::IsEnabled(focus_)) calls::SetFocus(focus_);
}

}  // namespace splash::dialog::windows
