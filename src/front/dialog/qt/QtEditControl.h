// An edit control over a Qt widget, with the platform's messages and units.
#pragma once

#include "system/app/EditControlMessages.h"

class QWidget;

namespace splash::dialog::qt {

// The messages behave exactly as the platform's edit control answers them;
// a widget kind supplies its text and selection, both in UTF-16 code units of
// the platform's text, and the widget itself for the dialog's layout.
class QtEditControl : public EditControlMessages {
public:
    virtual QWidget& widget() = 0;
};

}  // namespace splash::dialog::qt
