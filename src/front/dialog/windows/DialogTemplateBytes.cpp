#include "front/dialog/windows/DialogTemplateBytes.h"

#include "front/dialog/common/AccessibleNames.h"

namespace splash::dialog::windows {

namespace {

class TemplateWriter {
public:
    void Word(std::uint16_t value) {
        bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void DoubleWord(std::uint32_t value) {
        Word(static_cast<std::uint16_t>(value & 0xFFFF));
        Word(static_cast<std::uint16_t>(value >> 16));
    }
    // A signed coordinate or an id, in its 16 bits.
    void Short(int value) { Word(static_cast<std::uint16_t>(value)); }
    void Text(const char16_t* text) {
        for (const char16_t* unit = text; *unit != u'\0'; ++unit) Word(*unit);
        Word(0);
    }
    // Every item of the template starts on a 4-byte boundary.
    void AlignToDoubleWord() {
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::uint16_t ClassAtomOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
            return kButtonClassAtom;
        case ControlKind::SingleLineEdit:
        case ControlKind::MultiLineEdit:
            return kEditClassAtom;
        case ControlKind::StaticText:
            return kStaticClassAtom;
    }
    return kStaticClassAtom;
}

std::vector<std::uint8_t> BuildDialogTemplateBytes(const DialogTemplate& dialogTemplate) {
    TemplateWriter out;
    out.DoubleWord(dialogTemplate.style);
    out.DoubleWord(dialogTemplate.extendedStyle & ~kBoardOnlyExtendedStyles);
    out.Word(static_cast<std::uint16_t>(dialogTemplate.controls.size()));
    out.Short(dialogTemplate.x);
    out.Short(dialogTemplate.y);
    out.Short(dialogTemplate.cx);
    out.Short(dialogTemplate.cy);
    out.Word(0);  // no menu
    out.Word(0);  // the predefined dialog class
    out.Text(dialogTemplate.caption);
    if (dialogTemplate.style & DS_SETFONT) {
        out.Short(dialogTemplate.fontPoints);
        out.Text(dialogTemplate.fontFace);
    }
    for (const ControlTemplate* item : dialog::LabelsBeforeTheirControls(dialogTemplate)) {
        const ControlTemplate& control = *item;
        out.AlignToDoubleWord();
        out.DoubleWord(control.style);
        out.DoubleWord(0);  // no extended style
        out.Short(control.x);
        out.Short(control.y);
        out.Short(control.cx);
        out.Short(control.cy);
        out.Short(control.id);
        out.Word(0xFFFF);  // the class by its atom
        out.Word(ClassAtomOf(control.kind));
        out.Text(control.text);
        out.Word(0);  // no creation data
    }
    return out.Take();
}

}  // namespace splash::dialog::windows
