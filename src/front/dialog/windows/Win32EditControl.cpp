#include "front/dialog/windows/Win32EditControl.h"

#include <vector>

namespace splash::dialog::windows {

int Win32EditControl::GetWindowTextLengthW() { return calls::TextLength(control_); }

int Win32EditControl::GetWindowTextW(char16_t* buffer, int maxCount) {
    return calls::GetText(control_, buffer, maxCount);
}

BOOL Win32EditControl::SetWindowTextW(const char16_t* text) {
    return calls::SetText(control_, text) ? TRUE : FALSE;
}

LRESULT Win32EditControl::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = calls::Send(control_, message, wParam, lParam);
    if (message == EM_REPLACESEL && onReplaced) {
        onReplaced(reinterpret_cast<const char16_t*>(lParam));
    }
    return result;
}

std::u16string Win32EditControl::Text() {
    std::vector<char16_t> buffer(static_cast<std::size_t>(GetWindowTextLengthW()) + 1);
    const int copied = GetWindowTextW(buffer.data(), static_cast<int>(buffer.size()));
    return std::u16string(buffer.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0);
}

}  // namespace splash::dialog::windows
