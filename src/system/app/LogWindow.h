// How a message joins the log window: at the very end, whatever the user
// selected or where the caret stood, and into a fresh window once the log
// holds more than LOG_ROLLOVER_CHARS.
#pragma once

#include "system/app/EditControl.h"

namespace splash {

// A log window that already holds more than this starts afresh with the next message.
inline constexpr int LOG_ROLLOVER_CHARS = 10000;

// Appends `text` (zero-terminated) to `log` as the system's messages go, by
// the edit control's own messages.
void AppendToLogWindow(EditControl& log, const char16_t* text);

}  // namespace splash
