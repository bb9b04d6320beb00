/*
 * Keeps two copies of the log in step: the platform's text in text_ and the paragraphs in the Qt
 * document. Calls made through the edit control change text_ and then rewrite the affected stretch
 * of the document, while edits made in the widget arrive through contentsChange and are worked
 * into text_. The applying_ flag tells the two directions apart. A deletion can leave the document
 * showing one line break too many, so the operations on text and selection first settle that
 * through FlushResync.
 */
#include "front/dialog/qt/QtLogEditControl.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

#include "front/dialog/qt/LogLineBreaks.h"
#include "front/dialog/qt/QStringFromUtf16.h"

namespace splash::dialog::qt {

QtLogEditControl::QtLogEditControl(QPlainTextEdit& edit)
    : edit_(edit), resyncContext_(std::make_unique<QObject>()) {
    text_ = PlatformFormOfTyped(edit_.document()->toRawText().toStdU16String());
    // Passes a copy because ReplaceRange changes text_ while it uses the replacement. This runs
    // before the signal is connected, so the rewrite is not reported back.
    if (!text_.empty()) ReplaceRange(0, text_.size(), std::u16string(text_));
    changes_ = QObject::connect(edit_.document(), &QTextDocument::contentsChange, &edit_,
                                [this](int position, int removed, int added) {
                                    OnContentsChange(position, removed, added);
                                });
}

QtLogEditControl::~QtLogEditControl() {
    // The connection is bound to the widget, which can outlive this object, and its handler
    // captures this object.
    QObject::disconnect(changes_);
}

QWidget& QtLogEditControl::widget() {
    return edit_;
}

void QtLogEditControl::SetText(std::u16string_view text) {
    // A rebuild left pending would later put the caret at a position that belonged to the old
    // text.
    FlushResync();
    ReplaceRange(0, text_.size(), text);
    SetCursor(0, 0);
}

void QtLogEditControl::Select(std::size_t anchor, std::size_t caret) {
    FlushResync();
    SetCursor(anchor, caret);
}

void QtLogEditControl::Deselect() {
    FlushResync();
    const std::size_t caret = CursorEnds().caret;
    SetCursor(caret, caret);
}

QtEditControl::Range QtLogEditControl::Selection() {
    FlushResync();
    const Ends ends = CursorEnds();
    return {std::min(ends.anchor, ends.caret), std::max(ends.anchor, ends.caret)};
}

void QtLogEditControl::ReplaceSelection(std::u16string_view replacement) {
    const Range range = Selection();
    ReplaceRange(range.start, range.end, replacement);
    const std::size_t caret = range.start + replacement.size();
    SetCursor(caret, caret);
    // Called last, so the callback finds the text and the caret already in place.
    if (onReplaced) onReplaced(replacement);
}

void QtLogEditControl::ScrollCaret() {
    FlushResync();
    edit_.ensureCursorVisible();
}

QtLogEditControl::Ends QtLogEditControl::CursorEnds() {
    const QTextCursor cursor = edit_.textCursor();
    const int anchor = cursor.anchor();
    const int caret = cursor.position();
    // In "a\r\nb", a caret set to 2 is shown at display position 1, which on its own would map
    // back to 1. While the cursor has not moved from there, the remembered 2 is answered.
    if (lastSet_ && lastSet_->displayAnchor == anchor && lastSet_->displayCaret == caret) {
        return lastSet_->ends;
    }
    return {PlatformPosition(text_, static_cast<std::size_t>(anchor)),
            PlatformPosition(text_, static_cast<std::size_t>(caret))};
}

void QtLogEditControl::SetCursor(std::size_t anchor, std::size_t caret) {
    const int displayAnchor = static_cast<int>(DisplayPosition(text_, anchor));
    const int displayCaret = static_cast<int>(DisplayPosition(text_, caret));
    QTextCursor cursor = edit_.textCursor();
    cursor.setPosition(displayAnchor);
    cursor.setPosition(displayCaret, QTextCursor::KeepAnchor);
    edit_.setTextCursor(cursor);
    lastSet_ = SetSelection{{anchor, caret}, displayAnchor, displayCaret};
}

void QtLogEditControl::ReplaceRange(std::size_t from, std::size_t to,
                                    std::u16string_view replacement) {
    // A "\r" just before the range or a "\n" just after it may pair up with
    // the replacement, or lose its partner, so the document is rewritten
    // from before the one to after the other.
    std::size_t shownFrom = from;
    std::size_t shownTo = to;
    // Putting "\nb" after "a\r" starts the rewrite at 1 instead of 2, so the document gets one
    // separator and "b" for "\r\nb".
    if (shownFrom > 0 && text_[shownFrom - 1] == u'\r') --shownFrom;
    if (shownTo < text_.size() && text_[shownTo] == u'\n') ++shownTo;
    // Both display positions must be taken before text_ changes, as they address the document's
    // present content.
    const int displayFrom = static_cast<int>(DisplayPosition(text_, shownFrom));
    const int displayTo = static_cast<int>(DisplayPosition(text_, shownTo));

    text_.replace(from, to - from, replacement);
    const std::u16string_view shown(text_.data() + shownFrom,
                                    shownTo - shownFrom - (to - from) + replacement.size());

    QTextCursor cursor(edit_.document());
    cursor.setPosition(displayFrom);
    cursor.setPosition(displayTo, QTextCursor::KeepAnchor);
    // The insertion raises contentsChange before it returns; without the flag the same change
    // would be applied to text_ twice.
    applying_ = true;
    cursor.insertText(ToQString(DisplayForm(shown)));
    applying_ = false;
    lastSet_.reset();
}

void QtLogEditControl::OnContentsChange(int position, int removed, int added) {
    if (applying_) return;
    const std::u16string before = DisplayForm(text_);
    const std::u16string after = edit_.document()->toRawText().toStdU16String();

    // The document may report a wider range than it changed (a whole block,
    // or the final paragraph mark past the text's end): the range is trimmed
    // to what differs, but never moved outside what was reported.
    const auto end = [](int at, int count, std::size_t size) {
        return std::min(size, static_cast<std::size_t>(std::max(0, at + count)));
    };
    // If "abc" becomes "abXc" and the whole block is reported, the tail is 0 and the range starts
    // as 0 to 3 against 0 to 4. Trimming both ends leaves an empty range at 2 before and "X"
    // after.
    const std::size_t tail = std::min(before.size() - end(position, removed, before.size()),
                                      after.size() - end(position, added, after.size()));
    std::size_t beforeEnd = before.size() - tail;
    std::size_t afterEnd = after.size() - tail;
    std::size_t from =
        std::min({static_cast<std::size_t>(std::max(0, position)), beforeEnd, afterEnd});
    while (from < beforeEnd && from < afterEnd && before[from] == after[from]) ++from;
    while (beforeEnd > from && afterEnd > from && before[beforeEnd - 1] == after[afterEnd - 1]) {
        --beforeEnd;
        --afterEnd;
    }
    // No text differs, so the remembered selection stays valid.
    if (from == beforeEnd && from == afterEnd) return;

    const std::size_t platformFrom = PlatformPosition(text_, from);
    // Mapping both ends makes a deleted separator take both units of its "\r\n": in "a\r\nb",
    // display 1 to 2 is platform 1 to 3.
    const std::size_t platformTo = PlatformPosition(text_, beforeEnd);
    const std::u16string typed =
        PlatformFormOfTyped(std::u16string_view(after).substr(from, afterEnd - from));
    text_.replace(platformFrom, platformTo - platformFrom, typed);
    lastSet_.reset();

    const std::size_t caret = platformFrom + typed.size();
    // Deleting X from "a\rX\nb" leaves the caret at 2, inside a new "\r\n", while the document
    // still holds two separators.
    if (typed.empty() && caret > 0 && caret < text_.size() && text_[caret - 1] == u'\r' &&
        text_[caret] == u'\n') {
        ScheduleResync(caret);
    }
}

void QtLogEditControl::ScheduleResync(std::size_t caret) {
    resyncCaret_ = caret;
    // Not from inside the document's own change notification.
    QTimer::singleShot(0, resyncContext_.get(), [this] { FlushResync(); });
}

void QtLogEditControl::FlushResync() {
    if (!resyncCaret_) return;
    const std::size_t caret = *resyncCaret_;
    // Cleared before the rewrite, so a timer that fires after an earlier flush finds nothing to
    // do.
    resyncCaret_.reset();
    QTextCursor cursor(edit_.document());
    cursor.select(QTextCursor::Document);
    applying_ = true;
    cursor.insertText(ToQString(DisplayForm(text_)));
    applying_ = false;
    SetCursor(caret, caret);
}

}  // namespace splash::dialog::qt
