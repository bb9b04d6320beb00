// The system's UTF-16 text as Qt holds it.
#pragma once

#include <QString>
#include <string_view>

namespace splash::dialog::qt {

inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A terminated string; none is the null string.
inline QString FromWide(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

}  // namespace splash::dialog::qt
