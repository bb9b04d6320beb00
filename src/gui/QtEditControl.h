// An edit control over a Qt widget, with the platform's messages and units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/EditControl.h"

class QWidget;

namespace splash::gui {

// The messages behave exactly as the platform's edit control answers them
// (see MemoryEditControl); a widget kind supplies only its text and its
// selection, both in UTF-16 code units of the platform's text.
class QtEditControl : public EditControl {
public:
    int GetWindowTextLengthW() override;
    int GetWindowTextW(char16_t* buffer, int maxCount) override;
    BOOL SetWindowTextW(const char16_t* text) override;
    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual QWidget& widget() = 0;
    // The text in the platform's form, user's typing included.
    virtual std::u16string Text() = 0;

protected:
    struct Range {
        std::size_t start;
        std::size_t end;
    };

    // The whole text replaced; the caret goes to its start.
    virtual void SetText(std::u16string_view text) = 0;
    // `anchor` and `caret` lie within the text.
    virtual void Select(std::size_t anchor, std::size_t caret) = 0;
    // No selection left; the caret stays where it is.
    virtual void Deselect() = 0;
    // The selection, start before end; both the caret when nothing is selected.
    virtual Range Selection() = 0;
    // The selection gives way to `replacement`; the caret follows it.
    virtual void ReplaceSelection(std::u16string_view replacement) = 0;
    virtual void ScrollCaret() = 0;
};

}  // namespace splash::gui
