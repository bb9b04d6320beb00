#include "front/dialog/qt/TemplateDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "front/dialog/common/AccessibleNames.h"
#include "front/dialog/qt/DialogMeasures.h"
#include "front/dialog/qt/QStringFromUtf16.h"
#include "system/app/WindowTypes.h"

namespace splash::dialog::qt {

namespace {

bool IsEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

bool HasNoModifier(const QKeyEvent& key) {
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, const QFont& font)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      base_(BaseUnitsOf(font)) {
    setFont(font);
    setWindowTitle(FromWide(dialogTemplate.caption));
    // A modal frame: the template's size, not resizable.
    setFixedSize(HorizontalPixels(dialogTemplate.cx, base_),
                 VerticalPixels(dialogTemplate.cy, base_));

    QWidget* previous = nullptr;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(control);
        const PixelRect at = MapDialogRect(control.x, control.y, control.cx, control.cy, base_);
        widget->setGeometry(at.x, at.y, at.width, at.height);
        widget->setAccessibleName(QString::fromStdU16String(AccessibleName(dialogTemplate, control)));
        controls_[control.id] = widget;
        if (previous != nullptr) setTabOrder(previous, widget);
        previous = widget;
    }
}

QWidget* TemplateDialog::CreateControl(const ControlTemplate& control) {
    switch (control.kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(FromWide(control.text), this);
            // No default push button, so Enter is the dialog's OK, not a click.
            button->setAutoDefault(false);
            button->setDefault(false);
            button->setFocusPolicy(Qt::StrongFocus);
            return button;
        }
        case ControlKind::SingleLineEdit: {
            auto* edit = new QLineEdit(FromWide(control.text), this);
            return edit;
        }
        case ControlKind::MultiLineEdit: {
            auto* edit = new QPlainTextEdit(this);
            edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // In a dialog Tab moves on to the next control, as Enter ends the dialog.
            edit->setTabChangesFocus(true);
            // The log's own messages are not the user's to take back.
            edit->setUndoRedoEnabled(false);
            edit->installEventFilter(this);
            return edit;
        }
        case ControlKind::StaticText: {
            auto* label = new QLabel(FromWide(control.text), this);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            return label;
        }
    }
    return nullptr;
}

QWidget* TemplateDialog::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void TemplateDialog::accept() {
    done(IDOK);
}

void TemplateDialog::reject() {
    done(IDCANCEL);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(*event) && HasNoModifier(*event)) {
        // Enter on a push button presses it; anywhere else it is the OK.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else {
            accept();
        }
        return;
    }
    if (event->key() == Qt::Key_Escape && HasNoModifier(*event)) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* log = qobject_cast<QPlainTextEdit*>(watched);
    if (log == nullptr || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsEnter(*key)) return false;
    // The log does not want Enter for itself: Ctrl+Enter starts a new line.
    if (key->modifiers() & Qt::ControlModifier) {
        QTextCursor cursor = log->textCursor();
        cursor.insertBlock();
        log->setTextCursor(cursor);
    } else {
        accept();
    }
    return true;
}

}  // namespace splash::dialog::qt
