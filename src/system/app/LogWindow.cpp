#include "system/app/LogWindow.h"

namespace splash {

void AppendToLogWindow(EditControl& log, const char16_t* text) {
    const int length = log.GetWindowTextLengthW();
    log.SendMessageW(EM_SETSEL, static_cast<WPARAM>(length), length);
    log.SendMessageW(EM_SCROLLCARET, 0, 0);
    if (length > LOG_ROLLOVER_CHARS) {
        // A full window starts afresh: the message replaces all of it.
        log.SendMessageW(EM_SETSEL, 0, length);
        log.SendMessageW(EM_SCROLLCARET, 0, 0);
    }
    log.SendMessageW(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
}

}  // namespace splash
