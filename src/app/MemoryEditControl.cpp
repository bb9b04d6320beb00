#include "app/MemoryEditControl.h"

#include <algorithm>

#include "platform/WideString.h"

namespace splash {

int MemoryEditControl::GetWindowTextLengthW() { return static_cast<int>(text_.size()); }

int MemoryEditControl::GetWindowTextW(char16_t* buffer, int maxCount) {
    if (maxCount <= 0) return 0;
    const std::size_t count = std::min(text_.size(), static_cast<std::size_t>(maxCount - 1));
    std::copy_n(text_.data(), count, buffer);
    buffer[count] = u'\0';
    return static_cast<int>(count);
}

BOOL MemoryEditControl::SetWindowTextW(const char16_t* text) {
    text_.assign(text, WideLength(text));
    selStart_ = selEnd_ = caret_ = 0;
    return TRUE;
}

LRESULT MemoryEditControl::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case EM_SETSEL: {
            const auto start = static_cast<std::intptr_t>(wParam);
            const std::intptr_t end = lParam;
            if (start == -1) {  // removes the selection, the caret stays
                selStart_ = selEnd_ = caret_;
                return 0;
            }
            const auto clamp = [this](std::intptr_t at) {
                return at < 0 ? text_.size()
                              : std::min(static_cast<std::size_t>(at), text_.size());
            };
            const std::size_t from = clamp(start);
            const std::size_t to = clamp(end);
            selStart_ = std::min(from, to);
            selEnd_ = std::max(from, to);
            caret_ = to;
            return 0;
        }
        case EM_SCROLLCARET:
            ++scrollCarets_;
            return 1;
        case EM_REPLACESEL: {
            const auto* replacement = reinterpret_cast<const char16_t*>(lParam);
            ReplaceSelection(std::u16string_view(replacement, WideLength(replacement)));
            return 0;
        }
        default:
            return 0;
    }
}

void MemoryEditControl::UserSelect(std::size_t start, std::size_t end) {
    SendMessageW(EM_SETSEL, start, static_cast<LPARAM>(end));
}

void MemoryEditControl::UserType(std::u16string_view typed) { ReplaceSelection(typed); }

void MemoryEditControl::ReplaceSelection(std::u16string_view replacement) {
    text_.replace(selStart_, selEnd_ - selStart_, replacement);
    selStart_ = selEnd_ = caret_ = selStart_ + replacement.size();
}

}  // namespace splash
