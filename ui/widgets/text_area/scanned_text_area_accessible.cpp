/*
 * Lets assistive technologies read and edit a ScannedTextArea through Qt's accessibility
 * interfaces. The factory wraps the widget in an adapter that holds no text, caret or selection of
 * its own: queries read the widget and its controller afresh, and changes go back through the
 * widget's own calls. The queries for text at, before and after an offset rest on segmentAt(),
 * which turns an offset and a boundary type into a half-open range. Offsets count from the start
 * of the whole text, and points are converted between screen and viewport coordinates on the way.
 * installFactory() has to run before Qt can use the adapter.
 */
#include "ui/widgets/text_area/scanned_text_area_accessible.h"

#include "ui/widgets/text_area/scanned_text_area.h"

#include <QTextBoundaryFinder>

namespace {

// Qt tries the class names up an object's inheritance chain, so a subclass of the area gets this
// adapter too unless a factory answers for its own name. Null tells Qt to go on looking.
QAccessibleInterface* scannedTextAreaFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ScannedTextArea")) {
        if (auto* area = qobject_cast<ScannedTextArea*>(object)) {
            return new ScannedTextAreaAccessible(area);
        }
    }
    return nullptr;
}

// How far around an offset words and sentences are looked for.
constexpr int kWordWindow = 512;
constexpr int kSentenceWindow = 4096;

} // namespace

ScannedTextAreaAccessible::ScannedTextAreaAccessible(ScannedTextArea* area)
    : QAccessibleWidget(area, QAccessible::EditableText) {}

void ScannedTextAreaAccessible::installFactory() {
    // The static's initializer runs once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(scannedTextAreaFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

ScannedTextArea* ScannedTextAreaAccessible::area() const {
    return static_cast<ScannedTextArea*>(widget());
}

// Each cast picks the base subobject the caller expects behind the void pointer. With multiple
// inheritance its address can differ from `this`, so returning `this` uncast would hand out the
// wrong one.
void* ScannedTextAreaAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    if (type == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString ScannedTextAreaAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Value) {
        return area()->controller() ? area()->controller()->text() : QString();
    }
    QString result = QAccessibleWidget::text(type);
    // The placeholder stands in only when the widget has no description of its own.
    if (type == QAccessible::Description && result.isEmpty()) {
        result = area()->placeholderText();
    }
    return result;
}

void ScannedTextAreaAccessible::setText(QAccessible::Text type, const QString& text) {
    if (type != QAccessible::Value) {
        QAccessibleWidget::setText(type, text);
        return;
    }
    // Setting the value replaces the whole text as one user edit, so it can be undone.
    replaceText(0, characterCount(), text);
}

QAccessible::State ScannedTextAreaAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !area()->isReadOnly();
    state.readOnly = area()->isReadOnly();
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

void ScannedTextAreaAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !area()->hasSelectedText()) {
        return;
    }
    // The caret may lie before the anchor, but callers expect start <= end: a selection dragged
    // back from 9 to 4 is reported as 4 and 9.
    const qsizetype a = area()->anchorPosition();
    const qsizetype c = area()->cursorPosition();
    *startOffset = int(qMin(a, c));
    *endOffset = int(qMax(a, c));
}

int ScannedTextAreaAccessible::selectionCount() const {
    return area()->hasSelectedText() ? 1 : 0;
}

// There is a single selection, so adding one replaces what was selected.
void ScannedTextAreaAccessible::addSelection(int startOffset, int endOffset) {
    area()->select(startOffset, endOffset);
}

void ScannedTextAreaAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        // Setting the caret to where it already is, without keeping the anchor, collapses the
        // selection and leaves the caret in place.
        area()->setCursorPosition(area()->cursorPosition());
    }
}

void ScannedTextAreaAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        area()->select(startOffset, endOffset);
    }
}

int ScannedTextAreaAccessible::cursorPosition() const {
    return int(area()->cursorPosition());
}

void ScannedTextAreaAccessible::setCursorPosition(int position) {
    area()->setCursorPosition(position);
}

int ScannedTextAreaAccessible::characterCount() const {
    return area()->controller() ? int(area()->controller()->length()) : 0;
}

QString ScannedTextAreaAccessible::text(int startOffset, int endOffset) const {
    const int count = characterCount();
    // A negative or too large end means the end of the text: with 10 characters, (4, -1) gives the
    // last six. The start is then clamped to the end, so a reversed range yields an empty string.
    if (endOffset < 0 || endOffset > count) {
        endOffset = count;
    }
    startOffset = qBound(0, startOffset, endOffset);
    if (startOffset == endOffset || !area()->controller()) {
        return QString();
    }
    return area()->controller()->text().mid(startOffset, endOffset - startOffset);
}

// Returns the half-open range of the segment holding `offset`, which is first clamped to the text.
// Adjacent segments must meet without gaps, because textBeforeOffset() and textAfterOffset() step
// from one to the next by its edges.
std::pair<int, int> ScannedTextAreaAccessible::segmentAt(int offset,
                                                         QAccessible::TextBoundaryType type) const {
    const int count = characterCount();
    offset = qBound(0, offset, count);
    switch (type) {
    case QAccessible::NoBoundary:
        return {0, count};
    case QAccessible::LineBoundary: {
        const auto [start, length] = area()->lineRange(area()->lineForPosition(offset));
        // The `end < count` test comes first: it keeps at() in range and, as the count is 0
        // without a controller, also guards that call.
        const qsizetype end = start + length;
        // A line that ends its paragraph owns the line break after it.
        const bool breakFollows = end < count && area()->controller()->text().at(end) == u'\n';
        return {int(start), int(end + (breakFollows ? 1 : 0))};
    }
    case QAccessible::ParagraphBoundary: {
        const QString text = area()->controller()->text();
        // Offset 0 is handled apart because lastIndexOf() takes -1 as the last character. The line
        // break belongs to the paragraph it ends: in "ab\ncd", offsets 0 to 2 give {0, 3} and
        // offset 4 gives {3, 5}.
        const qsizetype start = offset == 0 ? 0 : text.lastIndexOf(u'\n', offset - 1) + 1;
        qsizetype end = text.indexOf(u'\n', offset);
        end = end < 0 ? count : end + 1;
        return {int(start), int(end)};
    }
    case QAccessible::CharBoundary:
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        if (offset >= count) {
            return {count, count};
        }
        // Only a window around the offset is analysed, so the boundary search doesn't grow with
        // the text. A segment reaching past the window is cut at its edge.
        const int reach = type == QAccessible::SentenceBoundary ? kSentenceWindow
                          : type == QAccessible::WordBoundary   ? kWordWindow
                                                                : 16;
        const int from = qMax(0, offset - reach);
        const int to = qMin(count, offset + reach);
        const QString window = text(from, to);
        const auto kind = type == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                          : type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                              : QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(kind, window);
        // The finder counts from the start of the window: for a word at offset 1000 in a long text
        // the window starts at 488 and the finder at 512. Adding `from` at the end turns its
        // results back into text offsets.
        finder.setPosition(offset - from);
        qsizetype start = offset - from;
        // An offset already on a boundary starts its own segment; stepping back from there would
        // return the segment before it.
        if (!finder.isAtBoundary()) {
            start = qMax<qsizetype>(0, finder.toPreviousBoundary());
            finder.setPosition(offset - from);
        }
        qsizetype end = finder.toNextBoundary();
        if (end < 0) {
            end = window.size();
        }
        return {from + int(start), from + int(end)};
    }
    }
    return {offset, offset};
}

QString ScannedTextAreaAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const {
    const auto [start, end] = segmentAt(offset, boundaryType);
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString ScannedTextAreaAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                    int* startOffset, int* endOffset) const {
    const int current = segmentAt(offset, boundaryType).first;
    if (current <= 0) {
        *startOffset = *endOffset = 0;
        return QString();
    }
    // The character just before the current segment lies in the previous one. For paragraphs of
    // "ab\ncd", offset 4 has its start at 3, so offset 2 is looked up and gives "ab\n".
    return textAtOffset(current - 1, boundaryType, startOffset, endOffset);
}

QString ScannedTextAreaAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                   int* startOffset, int* endOffset) const {
    const int count = characterCount();
    // A segment's end is the first offset of the next one, so it can be looked up directly.
    const int next = segmentAt(offset, boundaryType).second;
    if (next >= count) {
        *startOffset = *endOffset = count;
        return QString();
    }
    return textAtOffset(next, boundaryType, startOffset, endOffset);
}

QRect ScannedTextAreaAccessible::characterRect(int offset) const {
    const QRect rect = area()->characterRect(offset);
    return QRect(area()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int ScannedTextAreaAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = area()->viewport()->mapFromGlobal(point);
    // Points over the scroll bars or the frame are outside the viewport and give -1, not the
    // nearest character.
    if (!area()->viewport()->rect().contains(local)) {
        return -1;
    }
    return int(area()->positionAt(local));
}

void ScannedTextAreaAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The start is shown last, so it wins when the substring is too long to fit in the view.
    area()->ensureVisible(endIndex);
    area()->ensureVisible(startIndex);
}

QString ScannedTextAreaAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // Plain text: the only attribute is a word the dictionary does not know, told as browsers
    // tell their own spelling marks, so that a screen reader can announce it.
    const int count = characterCount();
    offset = qBound(0, offset, count);
    const SpellMarks* marks = area()->spellMarks();
    const QList<SpellWords::Span> here = marks->marksIn(offset, offset + 1);
    // The end is exclusive: a mark over [4, 9) covers offsets 4 to 8, and offset 9 falls through
    // to the unmarked run.
    if (!here.isEmpty() && here.front().start <= offset && offset < here.front().end()) {
        *startOffset = int(here.front().start);
        *endOffset = int(here.front().end());
        return QStringLiteral("invalid:spelling;");
    }
    // The empty attribute string still comes with its range, so a caller can jump to where the
    // attributes change.
    const auto [from, to] = marks->unmarkedRunAt(offset, count);
    *startOffset = int(from);
    *endOffset = int(to);
    return QString();
}

void ScannedTextAreaAccessible::deleteText(int startOffset, int endOffset) {
    area()->replaceRange(startOffset, endOffset, QString());
}

void ScannedTextAreaAccessible::insertText(int offset, const QString& text) {
    // An empty range removes nothing, which makes the replacement a plain insertion.
    area()->replaceRange(offset, offset, text);
}

void ScannedTextAreaAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    area()->replaceRange(startOffset, endOffset, text);
}
