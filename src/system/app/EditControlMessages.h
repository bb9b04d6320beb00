// The platform's edit-control messages, answered over a control's text and selection.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "system/app/EditControl.h"

namespace splash {

// Every edit control of the program answers the messages alike, whatever
// holds its text (memory, a widget): lengths and positions are in UTF-16
// code units of the platform's text. A kind of control supplies only the
// primitives below.
class EditControlMessages : public EditControl {
public:
    int GetWindowTextLengthW() override;
    int GetWindowTextW(char16_t* buffer, int maxCount) override;
    BOOL SetWindowTextW(const char16_t* text) override;
    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The text in the platform's form, the user's typing included.
    virtual std::u16string Text() = 0;

protected:
    struct Range {
        std::size_t start;
        std::size_t end;
    };

    // The whole text replaced; the caret goes to its start.
    virtual void SetText(std::u16string_view text) = 0;
    // `anchor` and `caret` lie within the text; the caret ends at `caret`.
    virtual void Select(std::size_t anchor, std::size_t caret) = 0;
    // No selection left; the caret stays where it is.
    virtual void Deselect() = 0;
    // The selection, start before end; both the caret when nothing is selected.
    virtual Range Selection() = 0;
    // The selection gives way to `replacement`; the caret follows it.
    virtual void ReplaceSelection(std::u16string_view replacement) = 0;
    virtual void ScrollCaret() = 0;
};

}  // namespace splash
