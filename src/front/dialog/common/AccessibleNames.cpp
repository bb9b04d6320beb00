/*
 * Finds by position alone which static text labels which edit field of a dialog template. That
 * search serves both other functions: one takes a field's name from its label, the other lists the
 * controls with each label moved ahead of its field. The pointers returned lead into the template,
 * which must outlive them unchanged.
 */
#include "front/dialog/common/AccessibleNames.h"

#include <algorithm>

namespace splash::dialog {

namespace {

// The log has no label of its own in the template.
constexpr char16_t kLogName[] = u"日志";

// The vertical spans must overlap; touching is not enough. A control at y 10 of height 12 ends at
// 22 and shares no row with one that starts there.
bool SharesARow(const ControlTemplate& a, const ControlTemplate& b) {
    return a.y < b.y + b.cy && b.y < a.y + a.cy;
}

bool IsEdit(const ControlTemplate& control) {
    return control.kind == ControlKind::SingleLineEdit || control.kind == ControlKind::MultiLineEdit;
}

}  // namespace

const ControlTemplate* LabelOf(const DialogTemplate& dialogTemplate, const ControlTemplate& control) {
    if (!IsEdit(control)) return nullptr;
    const ControlTemplate* nearest = nullptr;
    for (const ControlTemplate& label : dialogTemplate.controls) {
        if (label.kind != ControlKind::StaticText || label.x + label.cx > control.x || !SharesARow(label, control)) {
            continue;
        }
        // The label that starts furthest right wins: of two at x 10 and 60, both ending before a
        // field at 100, the second. On a tie the earlier in the template stays.
        if (nearest == nullptr || label.x > nearest->x) nearest = &label;
    }
    return nearest;
}

std::u16string AccessibleName(const DialogTemplate& dialogTemplate, const ControlTemplate& control) {
    switch (control.kind) {
        case ControlKind::PushButton:
            return control.text;
        case ControlKind::StaticText:
            return {};
        case ControlKind::SingleLineEdit:
        case ControlKind::MultiLineEdit:
            break;
    }
    if (const ControlTemplate* label = LabelOf(dialogTemplate, control)) return label->text;
    // An edit field of one line without a label is left nameless.
    return control.kind == ControlKind::MultiLineEdit ? kLogName : u"";
}

std::vector<const ControlTemplate*> LabelsBeforeTheirControls(const DialogTemplate& dialogTemplate) {
    // Labels are compared by address, so this works only on the template's own elements, not on
    // copies.
    const auto namesAControl = [&](const ControlTemplate& label) {
        return std::any_of(dialogTemplate.controls.begin(), dialogTemplate.controls.end(),
                           [&](const ControlTemplate& other) { return LabelOf(dialogTemplate, other) == &label; });
    };
    std::vector<const ControlTemplate*> ordered;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        // Skipped here because its field brings it in; a text that labels nothing keeps its place.
        if (control.kind == ControlKind::StaticText && namesAControl(control)) continue;
        const ControlTemplate* label = LabelOf(dialogTemplate, control);
        // Two fields may share a label, which is then listed once, before the first of them.
        if (label != nullptr && std::find(ordered.begin(), ordered.end(), label) == ordered.end()) {
            ordered.push_back(label);
        }
        ordered.push_back(&control);
    }
    return ordered;
}

}  // namespace splash::dialog
