#include "system/app/EditControlMessages.h"

#include <algorithm>
#include <cstdint>

#include "system/platform/Utf16Strings.h"

namespace splash {

int EditControlMessages::GetWindowTextLengthW() { return static_cast<int>(Text().size()); }

int EditControlMessages::GetWindowTextW(char16_t* buffer, int maxCount) {
    if (maxCount <= 0) return 0;
    const std::u16string text = Text();
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(maxCount - 1));
    std::copy_n(text.data(), count, buffer);
    buffer[count] = u'\0';
    return static_cast<int>(count);
}

BOOL EditControlMessages::SetWindowTextW(const char16_t* text) {
    SetText(std::u16string_view(text, WideLength(text)));
    return TRUE;
}

LRESULT EditControlMessages::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case EM_SETSEL: {
            const auto start = static_cast<std::intptr_t>(wParam);
            const std::intptr_t end = lParam;
            if (start == -1) {  // removes the selection, the caret stays
                Deselect();
                return 0;
            }
            const std::size_t length = Text().size();
            // A negative position stands for the end of the text.
            const auto clamp = [length](std::intptr_t at) {
                return at < 0 ? length : std::min(static_cast<std::size_t>(at), length);
            };
            Select(clamp(start), clamp(end));
            return 0;
        }
        case EM_SCROLLCARET:
            ScrollCaret();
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

}  // namespace splash
