// The message log: to the console in headless mode, to the end of the log
// window otherwise.
#include "system/app/LogWindow.h"
#include "system/app/SplashUpdateDialog.h"

namespace splash {

int SplashUpdateDialog::LogFormatted(const char16_t* format, std::span<const FormatArg> args) {
    const int formatted = FormatWide(m_szMessage, format, args);
    if (m_bConsole) {
        platform_.WriteConsole(m_szMessage);  // as formatted: a '%' from an argument stays a '%'
        return formatted;
    }
    if (!m_editLog.IsAttached()) return formatted;

    AppendToLogWindow(m_editLog.control(), m_szMessage);
    return formatted;
}

}  // namespace splash
