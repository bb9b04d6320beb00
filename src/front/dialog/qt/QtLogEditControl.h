// The log window's edit control: a multi-line text widget that keeps the
// platform's text, in which a line break is "\r\n".
#pragma once

#include <QMetaObject>
#include <functional>
#include <memory>
#include <optional>

#include "front/dialog/qt/QtEditControl.h"

class QObject;
class QPlainTextEdit;

namespace splash::dialog::qt {

// The text document shows every line break as one paragraph, but lengths and
// positions are the platform's: the control keeps the platform's text beside
// the document and maps positions between the two. What the user types or
// deletes in the widget is carried into the platform's text as they do it.
class QtLogEditControl final : public QtEditControl {
public:
    explicit QtLogEditControl(QPlainTextEdit& edit);
    ~QtLogEditControl() override;
    QtLogEditControl(const QtLogEditControl&) = delete;
    QtLogEditControl& operator=(const QtLogEditControl&) = delete;

    QWidget& widget() override;
    std::u16string Text() override { return text_; }

    // Called after each EM_REPLACESEL has changed the text, with the text put in.
    std::function<void(std::u16string_view replacement)> onReplaced;

protected:
    void SetText(std::u16string_view text) override;
    void Select(std::size_t anchor, std::size_t caret) override;
    void Deselect() override;
    Range Selection() override;
    void ReplaceSelection(std::u16string_view replacement) override;
    void ScrollCaret() override;

private:
    struct Ends {
        std::size_t anchor;
        std::size_t caret;
    };

    Ends CursorEnds();
    void SetCursor(std::size_t anchor, std::size_t caret);
    void ReplaceRange(std::size_t from, std::size_t to, std::u16string_view replacement);
    void OnContentsChange(int position, int removed, int added);
    void ScheduleResync(std::size_t caret);
    void FlushResync();

    QPlainTextEdit& edit_;
    std::u16string text_;    // the platform's text
    bool applying_ = false;  // the document changes because the platform's text did

    // The last selection set by position: a position between the two units of
    // a "\r\n" has no place of its own in the document, so it is remembered for
    // as long as the document's cursor stays where it was put.
    struct SetSelection {
        Ends ends;
        int displayAnchor;
        int displayCaret;
    };
    std::optional<SetSelection> lastSet_;

    // A deletion that brings a lone "\r" and a lone "\n" together makes them one
    // line break, which the document still shows as two until it is rebuilt.
    std::optional<std::size_t> resyncCaret_;
    std::unique_ptr<QObject> resyncContext_;
    QMetaObject::Connection changes_;
};

}  // namespace splash::dialog::qt
