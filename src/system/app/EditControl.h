// An edit control, as the dialog's code sees one.
#pragma once

#include "system/app/WindowTypes.h"

namespace splash {

// Text is UTF-16 and lengths are in code units. The messages are those of the
// platform's edit control (EM_SETSEL, EM_SCROLLCARET, EM_REPLACESEL, whose
// lParam is the address of the zero-terminated replacement text).
class EditControl {
public:
    virtual ~EditControl() = default;
    virtual int GetWindowTextLengthW() = 0;
    // Copies at most maxCount - 1 units and a terminator; returns the units copied.
    virtual int GetWindowTextW(char16_t* buffer, int maxCount) = 0;
    virtual BOOL SetWindowTextW(const char16_t* text) = 0;
    virtual LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// The dialog's member for a control: unattached until data exchange binds it.
class CEdit {
public:
    void Attach(EditControl& control) { control_ = &control; }
    bool IsAttached() const { return control_ != nullptr; }
    EditControl& control() { return *control_; }

    int GetWindowTextLength() { return control_->GetWindowTextLengthW(); }
    int GetWindowText(char16_t* buffer, int maxCount) {
        return control_->GetWindowTextW(buffer, maxCount);
    }
    void SetWindowText(const char16_t* text) { control_->SetWindowTextW(text); }

private:
    EditControl* control_ = nullptr;
};

}  // namespace splash
