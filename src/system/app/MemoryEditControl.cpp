#include "system/app/MemoryEditControl.h"

#include <algorithm>

namespace splash {

void MemoryEditControl::SetText(std::u16string_view text) {
    text_.assign(text);
    selStart_ = selEnd_ = caret_ = 0;
}

void MemoryEditControl::Select(std::size_t anchor, std::size_t caret) {
    selStart_ = std::min(anchor, caret);
    selEnd_ = std::max(anchor, caret);
    caret_ = caret;
}

void MemoryEditControl::Deselect() { selStart_ = selEnd_ = caret_; }

void MemoryEditControl::UserSelect(std::size_t start, std::size_t end) {
    SendMessageW(EM_SETSEL, start, static_cast<LPARAM>(end));
}

void MemoryEditControl::UserType(std::u16string_view typed) { ReplaceSelection(typed); }

void MemoryEditControl::ReplaceSelection(std::u16string_view replacement) {
    text_.replace(selStart_, selEnd_ - selStart_, replacement);
    selStart_ = selEnd_ = caret_ = selStart_ + replacement.size();
}

}  // namespace splash
