// The message log: to the console in headless mode, to the end of the log
// window otherwise.
#include "app/SplashUpdateDialog.h"

namespace splash {

int SplashUpdateDialog::LogFormatted(const char16_t* format, std::span<const FormatArg> args) {
    const int formatted = FormatWide(m_szMessage, format, args);
    if (m_bConsole) {
        os_.WriteConsole(m_szMessage);  // as formatted: a '%' from an argument stays a '%'
        return formatted;
    }
    if (!m_editLog.IsAttached()) return formatted;

    EditControl& log = m_editLog.control();
    const int length = m_editLog.GetWindowTextLength();
    // At the very end, whatever the user selected or where the caret stood.
    log.SendMessageW(EM_SETSEL, static_cast<WPARAM>(length), length);
    log.SendMessageW(EM_SCROLLCARET, 0, 0);
    if (length > LOG_ROLLOVER_CHARS) {
        // A full window starts afresh: the message replaces all of it.
        log.SendMessageW(EM_SETSEL, 0, length);
        log.SendMessageW(EM_SCROLLCARET, 0, 0);
    }
    log.SendMessageW(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(m_szMessage));
    return formatted;
}

}  // namespace splash
