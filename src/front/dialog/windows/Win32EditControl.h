// An edit control of the dialog as the system's code sees it, over the real
// control: every call goes to the control's window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "front/dialog/windows/Win32Calls.h"
#include "system/app/EditControl.h"

namespace splash::dialog::windows {

class Win32EditControl final : public EditControl {
public:
    explicit Win32EditControl(calls::WindowHandle control) : control_(control) {}

    int GetWindowTextLengthW() override;
    int GetWindowTextW(char16_t* buffer, int maxCount) override;
    BOOL SetWindowTextW(const char16_t* text) override;
    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The control's whole text.
    std::u16string Text();
    calls::WindowHandle window() const { return control_; }

    // Called after each EM_REPLACESEL the control carried out, with its text.
    std::function<void(std::u16string_view replacement)> onReplaced;

private:
    calls::WindowHandle control_;
};

}  // namespace splash::dialog::windows
