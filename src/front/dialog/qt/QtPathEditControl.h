// The path box's edit control: a single-line text widget.
#pragma once

#include "front/dialog/qt/QtEditControl.h"

class QLineEdit;

namespace splash::dialog::qt {

// A single line holds no line breaks of its own, so the widget's text is the
// platform's text unit for unit.
class QtPathEditControl final : public QtEditControl {
public:
    explicit QtPathEditControl(QLineEdit& edit) : edit_(edit) {}

    QWidget& widget() override;
    std::u16string Text() override;

protected:
    void SetText(std::u16string_view text) override;
    void Select(std::size_t anchor, std::size_t caret) override;
    void Deselect() override;
    Range Selection() override;
    void ReplaceSelection(std::u16string_view replacement) override;
    void ScrollCaret() override {}  // the line scrolls to its caret by itself

private:
    QLineEdit& edit_;
};

}  // namespace splash::dialog::qt
