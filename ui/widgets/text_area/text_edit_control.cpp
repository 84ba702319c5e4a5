/*
 * Turns keys, input method events and calls from outside into caret moves and edits of a text that
 * a shared controller owns. Changes go through edit(), or applyHistory() for undo and redo, which
 * leave a note in m_pendingEdit and call replace() on the controller. The controller's changed
 * signal then leads to onControllerChanged(), where the note tells the control's own edits from
 * foreign ones and decides what the undo stack records. Caret moves go through select(), and the
 * line geometry answers where lines and paragraphs begin and end. m_desiredX carries the column
 * from one vertical move to the next, with -1 for none.
 */
#include "ui/widgets/text_area/text_edit_control.h"

#include "ui/widgets/text_area/text_line_geometry.h"

#include <QKeyEvent>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <array>

namespace {

// Yields `low` when `high` is below it, so bound(start, end, length) gives an end that is not
// before the start.
qsizetype bound(qsizetype low, qsizetype value, qsizetype high) {
    return qMax(low, qMin(value, high));
}

// Line ends as the text area keeps them: "\n" only.
QString normalizedLineEnds(QString text) {
    // The pair goes first. If single carriage returns were replaced before it, one "\r\n" would
    // end up as two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Whether a key's text is something to insert (the rules of Qt's own text fields, without Tab,
// which moves the focus here).
bool isAcceptableInput(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar c = text.at(0);
    // Tested ahead of the modifiers, so an invisible joiner that a layout puts on Ctrl+Shift is
    // still inserted.
    if (c.category() == QChar::Other_Format) {
        return true;
    }
    // Compares for exactly these modifiers. AltGr, which Windows reports as Ctrl+Alt, therefore
    // still types its characters.
    if (event->modifiers() == Qt::ControlModifier ||
        event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse) {
        return true;
    }
    // Half of a surrogate pair is not printable by itself, so characters outside the basic plane,
    // such as emoji, are let through here as a complete pair.
    return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

// Redo by Ctrl+Y everywhere, also where the platform's own redo key is another one.
bool isCtrlY(const QKeyEvent* event) {
    return event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier;
}

// Backspace with or without Shift, as in Qt's own text fields.
bool isBackspace(const QKeyEvent* event) {
    return event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
}

// Directions in the text, not on screen. handleNavigation() swaps the character and word moves in
// right-to-left paragraphs.
enum class Move {
    NextChar,
    PreviousChar,
    NextWord,
    PreviousWord,
    LineStart,
    LineEnd,
    BlockStart,
    BlockEnd,
    DocumentStart,
    DocumentEnd,
    NextLine,
    PreviousLine,
    NextPage,
    PreviousPage
};

struct Navigation {
    QKeySequence::StandardKey key;
    Move move;
    bool select;
};

// Read by both isEditingShortcut() and handleNavigation(), so a row added here is claimed and
// carried out alike. The first row whose key matches wins.
constexpr std::array kNavigation{
    Navigation{QKeySequence::MoveToNextChar, Move::NextChar, false},
    Navigation{QKeySequence::MoveToPreviousChar, Move::PreviousChar, false},
    Navigation{QKeySequence::SelectNextChar, Move::NextChar, true},
    Navigation{QKeySequence::SelectPreviousChar, Move::PreviousChar, true},
    Navigation{QKeySequence::MoveToNextWord, Move::NextWord, false},
    Navigation{QKeySequence::MoveToPreviousWord, Move::PreviousWord, false},
    Navigation{QKeySequence::SelectNextWord, Move::NextWord, true},
    Navigation{QKeySequence::SelectPreviousWord, Move::PreviousWord, true},
    Navigation{QKeySequence::MoveToStartOfLine, Move::LineStart, false},
    Navigation{QKeySequence::MoveToEndOfLine, Move::LineEnd, false},
    Navigation{QKeySequence::SelectStartOfLine, Move::LineStart, true},
    Navigation{QKeySequence::SelectEndOfLine, Move::LineEnd, true},
    Navigation{QKeySequence::MoveToStartOfBlock, Move::BlockStart, false},
    Navigation{QKeySequence::MoveToEndOfBlock, Move::BlockEnd, false},
    Navigation{QKeySequence::SelectStartOfBlock, Move::BlockStart, true},
    Navigation{QKeySequence::SelectEndOfBlock, Move::BlockEnd, true},
    Navigation{QKeySequence::MoveToStartOfDocument, Move::DocumentStart, false},
    Navigation{QKeySequence::MoveToEndOfDocument, Move::DocumentEnd, false},
    Navigation{QKeySequence::SelectStartOfDocument, Move::DocumentStart, true},
    Navigation{QKeySequence::SelectEndOfDocument, Move::DocumentEnd, true},
    Navigation{QKeySequence::MoveToNextLine, Move::NextLine, false},
    Navigation{QKeySequence::MoveToPreviousLine, Move::PreviousLine, false},
    Navigation{QKeySequence::SelectNextLine, Move::NextLine, true},
    Navigation{QKeySequence::SelectPreviousLine, Move::PreviousLine, true},
    Navigation{QKeySequence::MoveToNextPage, Move::NextPage, false},
    Navigation{QKeySequence::MoveToPreviousPage, Move::PreviousPage, false},
    Navigation{QKeySequence::SelectNextPage, Move::NextPage, true},
    Navigation{QKeySequence::SelectPreviousPage, Move::PreviousPage, true},
};

} // namespace

TextEditControl::TextEditControl(TextController* controller, TextLineGeometry* geometry, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_geometry(geometry) {
    // Starts with the caret behind the existing text. m_caret counts while the controller has no
    // valid selection.
    if (m_controller) {
        connect(m_controller, &TextController::changed, this, &TextEditControl::onControllerChanged);
        m_caret = m_controller->length();
    }
}

// Without a reader paste() does nothing, and without a writer copy() does nothing.
void TextEditControl::setClipboard(std::function<QString()> read, std::function<void(const QString&)> write) {
    m_readClipboard = std::move(read);
    m_writeClipboard = std::move(write);
}

QString TextEditControl::text() const {
    return m_controller ? m_controller->text() : QString();
}

qsizetype TextEditControl::textLength() const {
    return m_controller ? m_controller->length() : 0;
}

// --- Caret and selection -------------------------------------------------------------------------

qsizetype TextEditControl::cursorPosition() const {
    if (!m_controller) {
        return 0;
    }
    const TextSelection selection = m_controller->selection();
    // The controller's selection wins over m_caret. The fallback is limited to the text length
    // because the text may have become shorter since m_caret was set.
    return selection.isValid() ? selection.extent : qMin(m_caret, m_controller->length());
}

qsizetype TextEditControl::anchorPosition() const {
    if (!m_controller) {
        return 0;
    }
    const TextSelection selection = m_controller->selection();
    // Without a valid selection the anchor equals the caret, which makes hasSelectedText() false.
    return selection.isValid() ? selection.base : cursorPosition();
}

bool TextEditControl::hasSelectedText() const {
    return anchorPosition() != cursorPosition();
}

QString TextEditControl::selectedText() const {
    const qsizetype a = anchorPosition();
    const qsizetype c = cursorPosition();
    // The anchor may lie behind the caret: anchor 9 and caret 4 give the 5 characters from 4 on.
    return a == c ? QString() : text().mid(qMin(a, c), qAbs(a - c));
}

void TextEditControl::setCursorPosition(qsizetype position, bool keepAnchor) {
    moveTo(bound(0, position, textLength()), keepAnchor);
}

void TextEditControl::select(qsizetype anchor, qsizetype position) {
    if (!m_controller) {
        return;
    }
    const qsizetype length = textLength();
    anchor = bound(0, anchor, length);
    position = bound(0, position, length);
    m_caret = position;
    // A caret move ends the open undo step, so text typed afterwards starts a new one. edit()
    // passes its caret straight to replace() and does not come through here, which lets successive
    // keystrokes share a step.
    m_undo.closeStep();
    m_controller->setSelection(TextSelection{anchor, position});
}

void TextEditControl::moveTo(qsizetype position, bool keepAnchor) {
    select(keepAnchor ? anchorPosition() : position, position);
}

void TextEditControl::selectAll() {
    select(0, textLength());
}

// --- Editing -------------------------------------------------------------------------------------

void TextEditControl::replaceRange(qsizetype start, qsizetype end, const QString& text) {
    const qsizetype length = textLength();
    // Out of range offsets are pulled in rather than refused. In a text of 10 characters, [8, 20)
    // becomes [8, 10), and a reversed 7 to 3 becomes an insertion at 7.
    start = bound(0, start, length);
    end = bound(start, end, length);
    edit(start, end, normalizedLineEnds(text), TextUndoStack::Kind::Other);
}

// Expects 0 <= start <= end <= length and text with its line ends already normalized. Callers work
// out the range, and this method refuses read-only text and edits that change nothing.
void TextEditControl::edit(qsizetype start, qsizetype end, const QString& text, TextUndoStack::Kind kind) {
    if (!m_controller || m_readOnly) {
        return;
    }
    PendingEdit pending;
    pending.start = start;
    pending.inserted = text;
    pending.kind = kind;
    // Taken before replace() moves the selection, so that undo can bring it back.
    pending.selectionBefore = TextSelection{anchorPosition(), cursorPosition()};
    if (end > start) {
        // Scoped: a copy of the text still held during replace() would make the controller copy it.
        const QString current = m_controller->text();
        pending.removed = current.mid(start, end - start);
    }
    if (pending.removed.isEmpty() && pending.inserted.isEmpty()) {
        return;
    }
    m_desiredX = -1;
    // Has to be in place before replace(), because onControllerChanged() runs inside that call and
    // takes it from there.
    m_pendingEdit = std::move(pending);
    m_controller->replace(start, end, text, TextSelection::collapsed(start + text.size()));
    // If replace() reported no change the note is still here, and the next foreign change would be
    // mistaken for this edit.
    m_pendingEdit.reset();
}

void TextEditControl::insertTyped(const QString& typed) {
    const qsizetype a = anchorPosition();
    const qsizetype c = cursorPosition();
    // Typing over a selection is recorded as Other, since it also removes text and is not part of
    // a plain run of typing.
    edit(qMin(a, c), qMax(a, c), typed, a == c ? TextUndoStack::Kind::Typing : TextUndoStack::Kind::Other);
}

void TextEditControl::deleteSelectedText() {
    const qsizetype a = anchorPosition();
    const qsizetype c = cursorPosition();
    if (a != c) {
        edit(qMin(a, c), qMax(a, c), QString(), TextUndoStack::Kind::Other);
    }
}

void TextEditControl::copy() {
    if (hasSelectedText() && m_writeClipboard) {
        m_writeClipboard(selectedText());
    }
}

void TextEditControl::cut() {
    if (m_readOnly || !hasSelectedText()) {
        return;
    }
    copy();
    deleteSelectedText();
}

void TextEditControl::paste() {
    if (m_readOnly || !m_readClipboard) {
        return;
    }
    const QString pasted = normalizedLineEnds(m_readClipboard());
    // An empty clipboard leaves the selection alone instead of deleting it.
    if (pasted.isEmpty()) {
        return;
    }
    const qsizetype a = anchorPosition();
    const qsizetype c = cursorPosition();
    edit(qMin(a, c), qMax(a, c), pasted, TextUndoStack::Kind::Other);
}

void TextEditControl::undo() {
    if (m_readOnly) {
        return;
    }
    if (const auto step = m_undo.takeUndo()) {
        applyHistory(*step, true);
    }
}

void TextEditControl::redo() {
    if (m_readOnly) {
        return;
    }
    if (const auto step = m_undo.takeRedo()) {
        applyHistory(*step, false);
    }
}

void TextEditControl::applyHistory(const TextUndoStack::Step& step, bool undoing) {
    if (!m_controller) {
        return;
    }
    // `now` is what has to stand at the step's position and `then` is what replaces it. Undoing
    // "abc" typed at 5 expects "abc" in [5, 8) and puts an empty string there.
    const QString& now = undoing ? step.inserted : step.removed;
    const QString& then = undoing ? step.removed : step.inserted;
    bool matches = false;
    {
        const QString current = m_controller->text();
        // The length is compared first because sliced() must not be asked for a range past the
        // end. The block ends before replace() so that this copy of the text is released by then.
        matches = step.position + now.size() <= current.size() &&
                  QStringView(current).sliced(step.position, now.size()) == now;
    }
    if (!matches) {
        // The text is not what the step left behind; applying it would damage it.
        m_undo.clear();
        Q_EMIT undoAvailable(false);
        Q_EMIT redoAvailable(false);
        return;
    }
    PendingEdit pending;
    pending.start = step.position;
    pending.removed = now;
    pending.inserted = then;
    pending.selectionBefore = TextSelection{anchorPosition(), cursorPosition()};
    // Keeps onControllerChanged() from recording the undo or redo as a new step.
    pending.fromHistory = true;
    m_desiredX = -1;
    m_pendingEdit = std::move(pending);
    // Undoing a pure insertion restores the selection from before it. Otherwise the caret goes
    // behind the text put back: undoing the deletion of "abc" at 5 leaves it at 8, and so does
    // redoing its insertion.
    const TextSelection after = undoing && step.selectionBefore.isValid() && then.isEmpty()
                                    ? step.selectionBefore
                                    : TextSelection::collapsed(step.position + then.size());
    m_controller->replace(step.position, step.position + now.size(), then, after);
    m_pendingEdit.reset();
}

void TextEditControl::onControllerChanged(const TextChange& change) {
    // Takes the note out at once, so a further change set off by the signals below counts as
    // foreign. Both states of the undo stack are remembered next, so that availability is
    // announced when it flips.
    std::optional<PendingEdit> edit = std::exchange(m_pendingEdit, std::nullopt);
    const bool couldUndo = m_undo.canUndo();
    const bool couldRedo = m_undo.canRedo();
    if (change.removed > 0 || change.inserted > 0) {
        if (edit) {
            if (!edit->fromHistory) {
                m_undo.record(TextUndoStack::Step{edit->start, edit->removed, edit->inserted,
                                                  edit->selectionBefore, edit->kind});
            }
        } else {
            const qsizetype length = textLength();
            if (const TextController::JoinedLine* join = m_controller->lineJoin()) {
                m_undo.recordJoin(join->start, join->received, join->joined);
            } else {
                // The second argument is the length before the change. With 30 characters now, 5
                // inserted and 2 removed, it is 27.
                m_undo.externalChange(change, length - change.inserted + change.removed);
            }
            if (!m_controller->selection().isValid()) {
                // The pen's text cleared the selection: the caret waits at the end.
                m_caret = length;
            }
        }
    }
    const TextSelection selection = m_controller->selection();
    if (selection.isValid()) {
        m_caret = selection.extent;
    }
    Q_EMIT controllerChanged(change, edit.has_value(), edit ? edit->removed : QString());
    if (m_undo.canUndo() != couldUndo) {
        Q_EMIT undoAvailable(m_undo.canUndo());
    }
    if (m_undo.canRedo() != couldRedo) {
        Q_EMIT redoAvailable(m_undo.canRedo());
    }
    // Comes last, after the views and the undo state have been updated. Undo and redo count as
    // user edits here too, since they also leave a note.
    if (edit) {
        Q_EMIT userEdited(change);
    }
}

// --- Keys ----------------------------------------------------------------------------------------

bool TextEditControl::isEditingShortcut(const QKeyEvent* event) const {
    static constexpr std::array kEditing{QKeySequence::Copy,
                                         QKeySequence::Cut,
                                         QKeySequence::Paste,
                                         QKeySequence::Undo,
                                         QKeySequence::Redo,
                                         QKeySequence::SelectAll,
                                         QKeySequence::Delete,
                                         QKeySequence::DeleteStartOfWord,
                                         QKeySequence::DeleteEndOfWord,
                                         QKeySequence::InsertParagraphSeparator,
                                         QKeySequence::InsertLineSeparator,
                                         QKeySequence::Backspace};
    for (QKeySequence::StandardKey key : kEditing) {
        if (event->matches(key)) {
            return true;
        }
    }
    for (const Navigation& navigation : kNavigation) {
        if (event->matches(navigation.key)) {
            return true;
        }
    }
    if (isBackspace(event) || isCtrlY(event)) {
        return true;
    }
    return !m_readOnly && isAcceptableInput(event);
}

bool TextEditControl::processKeyEvent(QKeyEvent* event) {
    if (!m_controller) {
        event->ignore();
        return false;
    }
    if (handleNavigation(event)) {
        event->accept();
        return true;
    }
    // Copy and Select All stand before the read-only test because they leave the text as it is.
    // The branches after that test may change it.
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (m_readOnly) {
        event->ignore();
        return false;
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo) || isCtrlY(event)) {
        redo();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Delete)) {
        if (hasSelectedText()) {
            deleteSelectedText();
        } else {
            const qsizetype caret = cursorPosition();
            // Deletes up to the next caret stop, so a letter goes together with its combining
            // marks, whereas Backspace takes one code point. At the end of the text next equals
            // the caret and nothing happens.
            const qsizetype next = nextCursorPosition(caret, false);
            if (next > caret) {
                edit(caret, next, QString(), TextUndoStack::Kind::DeleteForward);
            }
        }
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (hasSelectedText()) {
            deleteSelectedText();
        } else {
            const qsizetype caret = cursorPosition();
            // At the start of the text both ends are 0, and edit() drops the empty change.
            edit(previousCursorPosition(caret, true), caret, QString(), TextUndoStack::Kind::Other);
        }
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (hasSelectedText()) {
            deleteSelectedText();
        } else {
            const qsizetype caret = cursorPosition();
            edit(caret, nextCursorPosition(caret, true), QString(), TextUndoStack::Kind::Other);
        }
    } else if (isBackspace(event)) {
        if (hasSelectedText()) {
            deleteSelectedText();
        } else {
            // One code point back, so that a mark typed last can be taken back alone.
            const qsizetype caret = cursorPosition();
            const qsizetype previous = previousCodePoint(caret);
            if (previous < caret) {
                edit(previous, caret, QString(), TextUndoStack::Kind::Backspace);
            }
        }
    } else if (event->matches(QKeySequence::InsertParagraphSeparator) ||
               event->matches(QKeySequence::InsertLineSeparator)) {
        insertTyped(QStringLiteral("\n"));
    } else if (isAcceptableInput(event)) {
        // Plain text comes after the shortcuts, so a key that is both acts as the shortcut.
        insertTyped(event->text());
    } else {
        // An ignored key goes on to the parent widget.
        event->ignore();
        return false;
    }
    event->accept();
    return true;
}

bool TextEditControl::handleNavigation(const QKeyEvent* event) {
    const Navigation* found = nullptr;
    for (const Navigation& navigation : kNavigation) {
        if (event->matches(navigation.key)) {
            found = &navigation;
            break;
        }
    }
    if (!found) {
        return false;
    }
    const qsizetype caret = cursorPosition();
    const qsizetype anchor = anchorPosition();
    const qsizetype length = textLength();
    // Judged by the paragraph at the caret, so the meaning of the arrow keys can change from one
    // paragraph to the next.
    const bool rightToLeft = m_geometry->directionAt(caret) == Qt::RightToLeft;
    Move move = found->move;
    if (rightToLeft) {
        // Arrow keys move on screen: in a right-to-left paragraph, Right goes back in the text.
        switch (move) {
        case Move::NextChar:
            move = Move::PreviousChar;
            break;
        case Move::PreviousChar:
            move = Move::NextChar;
            break;
        case Move::NextWord:
            move = Move::PreviousWord;
            break;
        case Move::PreviousWord:
            move = Move::NextWord;
            break;
        default:
            break;
        }
    }
    const bool vertical = move == Move::NextLine || move == Move::PreviousLine || move == Move::NextPage ||
                          move == Move::PreviousPage;
    if (!vertical) {
        // A sideways move gives up the remembered column, and the next vertical move measures a
        // new one.
        m_desiredX = -1;
    }
    qsizetype target = caret;
    switch (move) {
    case Move::NextChar:
        // Without Shift, an existing selection collapses to its edge instead of the caret moving
        // on. With anchor 3 and caret 8, NextChar goes to 8 and PreviousChar to 3.
        target = !found->select && anchor != caret ? qMax(anchor, caret) : nextCursorPosition(caret, false);
        break;
    case Move::PreviousChar:
        target =
            !found->select && anchor != caret ? qMin(anchor, caret) : previousCursorPosition(caret, false);
        break;
    case Move::NextWord:
        target = nextCursorPosition(caret, true);
        break;
    case Move::PreviousWord:
        target = previousCursorPosition(caret, true);
        break;
    case Move::LineStart:
        target = m_geometry->visualLine(m_geometry->visualLineAt(caret)).start;
        break;
    case Move::LineEnd:
        target = lineEndForCaret(m_geometry->visualLineAt(caret));
        break;
    case Move::BlockStart:
        target = m_geometry->paragraphBounds(caret).first;
        break;
    case Move::BlockEnd:
        target = m_geometry->paragraphBounds(caret).second;
        break;
    case Move::DocumentStart:
        target = 0;
        break;
    case Move::DocumentEnd:
        target = length;
        break;
    case Move::NextLine:
        target = verticalMove(caret, 1);
        break;
    case Move::PreviousLine:
        target = verticalMove(caret, -1);
        break;
    case Move::NextPage:
    case Move::PreviousPage: {
        const qsizetype lines = m_geometry->linesPerPage();
        const qsizetype step = move == Move::NextPage ? lines : -lines;
        target = verticalMove(caret, step);
        // Emitted before the caret moves, with a negative count for a page up, and also when the
        // caret stops at an end of the text.
        Q_EMIT pageScrolled(step);
        break;
    }
    }
    // Put back after the move, so that nothing the selection change sets off can lose the column.
    const qreal desired = m_desiredX;
    moveTo(bound(0, target, length), found->select);
    m_desiredX = desired;
    Q_EMIT navigated(cursorPosition());
    return true;
}

qsizetype TextEditControl::lineEndForCaret(qsizetype lineNumber) const {
    const TextLineGeometry::Line line = m_geometry->visualLine(lineNumber);
    const qsizetype end = line.start + line.length;
    // The last line of a paragraph has no wrap to step back from, and an empty line has no
    // character before its end to look at.
    if (line.lastInParagraph || line.length == 0) {
        return end;
    }
    // Before the space the line broke at, so that the caret stays on this line.
    const QString current = text();
    // If "abc def" wraps after the space, the first line is [0, 4). Position 4 already belongs to
    // the next line, so End goes to 3.
    return current.at(end - 1).isSpace() ? end - 1 : end;
}

qsizetype TextEditControl::verticalMove(qsizetype position, qsizetype lines) {
    // The column is measured at the first vertical move and then kept. Going from x = 120 through
    // a shorter line that ends at 40, the caret returns to 120 on the next long line.
    if (m_desiredX < 0) {
        m_desiredX = m_geometry->caretX(position);
    }
    const qsizetype target = m_geometry->visualLineAt(position) + lines;
    // Up from the first line goes to the start of the text, and Down from the last one goes to its
    // end. A page move that overshoots ends up there too.
    if (target < 0) {
        return 0;
    }
    if (target >= m_geometry->visualLineCount()) {
        return textLength();
    }
    return m_geometry->positionAtX(target, m_desiredX);
}

// --- Positions in the text -----------------------------------------------------------------------

qsizetype TextEditControl::previousCodePoint(qsizetype position) const {
    if (position <= 0) {
        return 0;
    }
    const QString current = text();
    // A character stored as a surrogate pair takes two units, so from position 6 behind an emoji
    // this returns 4 and does not split it.
    if (position >= 2 && current.at(position - 1).isLowSurrogate() &&
        current.at(position - 2).isHighSurrogate()) {
        return position - 2;
    }
    return position - 1;
}

qsizetype TextEditControl::nextCursorPosition(qsizetype position, bool words) const {
    const qsizetype length = textLength();
    if (position >= length) {
        return length;
    }
    const auto [start, end] = m_geometry->paragraphBounds(position);
    // `end` is the position of the line break. As position is below the text length, end + 1
    // cannot run past the text.
    if (position >= end) {
        // Over the line break into the next paragraph (and, for words, to its first word).
        return end + 1;
    }
    const QString current = text();
    // Some text before the position is laid out too, so that a word or cluster already begun is
    // recognised. The window saves laying out a very long paragraph for one key press.
    const qsizetype from = qMax(start, position - 64);
    qsizetype window = words ? 512 : 128;
    for (;;) {
        const qsizetype to = qMin(end, position + window);
        QTextLayout layout(current.mid(from, to - from));
        const int next = layout.nextCursorPosition(int(position - from), words ? QTextLayout::SkipWords
                                                                               : QTextLayout::SkipCharacters);
        // A stop at the edge of the window may come from the cut and not from the text, so it
        // counts only if the paragraph ends there. Otherwise the window grows, for words from 512
        // to 2048 and on.
        if (from + next < to || to == end) {
            return from + next;
        }
        window *= 4;
    }
}

qsizetype TextEditControl::previousCursorPosition(qsizetype position, bool words) const {
    if (position <= 0) {
        return 0;
    }
    const auto [start, end] = m_geometry->paragraphBounds(position);
    if (position <= start) {
        return start - 1; // over the line break into the paragraph before
    }
    const QString current = text();
    const qsizetype to = qMin(end, position + 64);
    qsizetype window = words ? 512 : 128;
    for (;;) {
        const qsizetype from = qMax(start, position - window);
        QTextLayout layout(current.mid(from, to - from));
        const int previous = layout.previousCursorPosition(
            int(position - from), words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
        // The mirror image of nextCursorPosition(): a stop at the window's first character is
        // believed only if the paragraph begins there.
        if (from + previous > from || from == start) {
            return from + previous;
        }
        window *= 4;
    }
}

std::pair<qsizetype, qsizetype> TextEditControl::wordAt(qsizetype position) const {
    const auto [start, end] = m_geometry->paragraphBounds(position);
    const QString current = text();
    // Looks at most 256 characters to either side, so a longer run is returned cut at that
    // distance.
    const qsizetype from = qMax(start, position - 256);
    const qsizetype to = qMin(end, position + 256);
    const QString window = current.mid(from, to - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, window);
    const qsizetype relative = position - from;
    finder.setPosition(relative);
    qsizetype wordStart = relative;
    qsizetype wordEnd = relative;
    // A boundary that ends one item and starts no other is the place right behind a word. In "one
    // two", position 3 gives [0, 3) and position 4, where a word starts, gives [4, 7).
    const bool atEndOfWord = finder.isAtBoundary() &&
                             (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) &&
                             !(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem);
    if (atEndOfWord) {
        // Just after a word: that word.
        wordStart = qMax<qsizetype>(0, finder.toPreviousBoundary());
    } else {
        if (!finder.isAtBoundary()) {
            wordStart = qMax<qsizetype>(0, finder.toPreviousBoundary());
        }
        // toPreviousBoundary() has moved the finder, so it is set back before looking for the end.
        // From 5 in "one two" the start found is 4 and the end 7.
        finder.setPosition(relative);
        wordEnd = finder.toNextBoundary();
        if (wordEnd < 0) {
            wordEnd = window.size();
        }
    }
    // The finder counted within the window, so its offset is added back. The end is held at or
    // behind the start.
    return {from + wordStart, from + qMax(wordStart, wordEnd)};
}

// --- Input methods -------------------------------------------------------------------------------

bool TextEditControl::processInputMethodEvent(QInputMethodEvent* event) {
    if (m_readOnly || !m_controller) {
        event->ignore();
        return false;
    }
    const qsizetype anchor = anchorPosition();
    const qsizetype caret = cursorPosition();
    qsizetype start = qMin(anchor, caret);
    qsizetype end = qMax(anchor, caret);
    const qsizetype length = textLength();
    // The replacement range is relative to the caret and is used when nothing is selected. With
    // the caret at 10, start -3 and length 3 replace [7, 10). With a selection, the selection is
    // replaced.
    if (start == end && (event->replacementStart() != 0 || event->replacementLength() > 0)) {
        start = bound(0, caret + event->replacementStart(), length);
        end = bound(start, start + event->replacementLength(), length);
    }
    // Text being composed is kept in these members and not in the controller. They are set before
    // edit(), so whoever reacts to that change already sees the new composition.
    m_preedit = event->preeditString();
    m_preeditAttributes = event->attributes();
    // The caret stands behind the composed text unless a Cursor attribute places it. A length of 0
    // in that attribute means a hidden caret.
    m_preeditCursor = int(m_preedit.size());
    m_preeditCursorVisible = true;
    for (const QInputMethodEvent::Attribute& a : m_preeditAttributes) {
        if (a.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = a.start;
            m_preeditCursorVisible = a.length != 0;
        }
    }
    // Starting a composition over a selection deletes the selection even with nothing committed
    // yet. With neither a commit nor a range, the text and the undo stack stay untouched.
    if (!event->commitString().isEmpty() || end > start) {
        edit(start, end, normalizedLineEnds(event->commitString()), TextUndoStack::Kind::Other);
    }
    event->accept();
    return true;
}
