// The update dialog's window, built from its dialog template.
#pragma once

#include <QDialog>
#include <map>

#include "front/dialog/qt/DialogMeasures.h"
#include "system/app/DialogTemplate.h"

class QKeyEvent;

namespace splash::dialog::qt {

// The controls stand where the template puts them, in its tab order. The
// dialog ends as the platform's dialogs do: with IDOK for Enter (there is no
// default push button, so Enter anywhere but on a push button is OK) and with
// IDCANCEL for Escape or the close box.
class TemplateDialog final : public QDialog {
    Q_OBJECT

public:
    TemplateDialog(const DialogTemplate& dialogTemplate, const QFont& font);

    // The control with this id (IDC_STATIC for the label), or null.
    QWidget* Control(int id) const;
    BaseUnits baseUnits() const { return base_; }

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateControl(const ControlTemplate& control);

    BaseUnits base_;
    std::map<int, QWidget*> controls_;
};

}  // namespace splash::dialog::qt
