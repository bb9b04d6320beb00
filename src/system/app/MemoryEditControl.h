// An edit control held in memory, with the platform's semantics.
#pragma once

#include <string>

#include "system/app/EditControlMessages.h"

namespace splash {

// Its text, selection and caret behave as the platform's edit control does,
// so that the dialog's logic runs without a window system. It also stands in
// for a user typing into the control.
class MemoryEditControl : public EditControlMessages {
public:
    std::u16string Text() override { return text_; }

    const std::u16string& text() const { return text_; }
    std::size_t selectionStart() const { return selStart_; }
    std::size_t selectionEnd() const { return selEnd_; }
    // Where the caret stands: the end of the selection that EM_SETSEL gave.
    std::size_t caret() const { return caret_; }
    // How often the control was asked to bring its caret into view.
    int scrollCaretCount() const { return scrollCarets_; }

    // What a user does: select with the mouse, type over the selection.
    void UserSelect(std::size_t start, std::size_t end);
    void UserType(std::u16string_view typed);

protected:
    void SetText(std::u16string_view text) override;
    void Select(std::size_t anchor, std::size_t caret) override;
    void Deselect() override;
    Range Selection() override { return {selStart_, selEnd_}; }
    void ReplaceSelection(std::u16string_view replacement) override;
    void ScrollCaret() override { ++scrollCarets_; }

private:
    std::u16string text_;
    std::size_t selStart_ = 0;
    std::size_t selEnd_ = 0;
    std::size_t caret_ = 0;
    int scrollCarets_ = 0;
};

}  // namespace splash
