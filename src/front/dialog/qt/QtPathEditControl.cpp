#include "front/dialog/qt/QtPathEditControl.h"

#include <QLineEdit>

#include "front/dialog/qt/QStringFromUtf16.h"

namespace splash::dialog::qt {

QWidget& QtPathEditControl::widget() {
    return edit_;
}

std::u16string QtPathEditControl::Text() {
    return edit_.text().toStdU16String();
}

void QtPathEditControl::SetText(std::u16string_view text) {
    edit_.setText(ToQString(text));
    edit_.setCursorPosition(0);
}

void QtPathEditControl::Select(std::size_t anchor, std::size_t caret) {
    if (anchor == caret) {
        edit_.deselect();
        edit_.setCursorPosition(static_cast<int>(caret));
        return;
    }
    edit_.setSelection(static_cast<int>(anchor),
                       static_cast<int>(caret) - static_cast<int>(anchor));
}

void QtPathEditControl::Deselect() {
    edit_.deselect();
}

QtEditControl::Range QtPathEditControl::Selection() {
    if (!edit_.hasSelectedText()) {
        const auto caret = static_cast<std::size_t>(edit_.cursorPosition());
        return {caret, caret};
    }
    return {static_cast<std::size_t>(edit_.selectionStart()),
            static_cast<std::size_t>(edit_.selectionEnd())};
}

void QtPathEditControl::ReplaceSelection(std::u16string_view replacement) {
    edit_.insert(ToQString(replacement));
}

}  // namespace splash::dialog::qt
