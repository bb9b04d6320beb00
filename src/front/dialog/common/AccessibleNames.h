// What a screen reader calls each control of a dialog template, on every
// window system: a button by its text, an edit by the label that stands to
// its left on its row, the log by what it is.
#pragma once

#include <string>
#include <vector>

#include "system/app/DialogTemplate.h"

namespace splash::dialog {

// The control's accessible name; empty for a label, which names another control.
std::u16string AccessibleName(const DialogTemplate& dialogTemplate, const ControlTemplate& control);

// The label that names `control`: a static text left of it whose rows it
// shares, the nearest; null for none.
const ControlTemplate* LabelOf(const DialogTemplate& dialogTemplate, const ControlTemplate& control);

// The template's controls in its order, but each label moved to just before
// the control it names: the Windows accessibility layer takes an edit's name
// from the static text right before it. The order of the controls that take
// the focus stays the template's.
std::vector<const ControlTemplate*> LabelsBeforeTheirControls(const DialogTemplate& dialogTemplate);

}  // namespace splash::dialog
