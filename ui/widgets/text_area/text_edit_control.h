#pragma once

#include "ui/base/app_export.h"
#include "ui/provider/text_controller.h"
#include "ui/widgets/text_area/text_undo_stack.h"

#include <QInputMethodEvent>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;
class TextLineGeometry;

// The editing side of the home page's text area: what keys, input methods and
// the edit actions do to the shared TextController's text and selection, the
// caret's moves by character, word, line and page, and the undo history of the
// user's own edits. It knows no widget: ScannedTextArea lays out, paints,
// scrolls and handles the mouse, hands keys and input method events here, and
// answers the few questions about visual lines through TextLineGeometry. Kept
// apart so that editing can be reasoned about, and driven, without a window.
//
// The controller's selection is the one selection. When the controller has
// none (the pen appended text), the caret is kept here, at the end.
//
// Every change of the controller's text passes through here first, so that
// the history can tell the user's edits (recorded as steps) from the pen's
// (which only appends, and leaves the steps valid) and from text set from
// outside (which leaves nothing that could be undone). The view is told with
// controllerChanged() before userEdited() and the undo signals go out.
class APP_EXPORT TextEditControl : public QObject {
    Q_OBJECT
public:
    // `geometry` must outlive the control; the view that owns the control gives itself.
    TextEditControl(TextController* controller, TextLineGeometry* geometry, QObject* parent = nullptr);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Where copy and cut put text and paste takes it. Without one, they do nothing.
    void setClipboard(std::function<QString()> read, std::function<void(const QString&)> write);

    // The caret: the controller's selection extent, or where it is kept here when there is no selection.
    qsizetype cursorPosition() const;
    // The selection's other end (the caret when nothing is selected).
    qsizetype anchorPosition() const;
    bool hasSelectedText() const;
    QString selectedText() const;
    // Moves the caret (and with `keepAnchor` extends the selection) as the user would.
    void setCursorPosition(qsizetype position, bool keepAnchor = false);
    void select(qsizetype anchor, qsizetype position);
    void selectAll();
    // A click starts a new column for Up and Down to keep.
    void forgetColumn() { m_desiredX = -1; }

    // Replaces [start, end) with `text` as a user edit: undoable, reported by userEdited().
    void replaceRange(qsizetype start, qsizetype end, const QString& text);
    void deleteSelectedText();
    void copy();
    void cut();
    void paste();
    void undo();
    void redo();
    bool isUndoAvailable() const { return m_undo.canUndo(); }
    bool isRedoAvailable() const { return m_undo.canRedo(); }

    // Whether the key is one this control acts on, so that no shortcut elsewhere takes it.
    bool isEditingShortcut(const QKeyEvent* event) const;
    // Edits or moves the caret for the key; accepts the event when it did, ignores it otherwise.
    bool processKeyEvent(QKeyEvent* event);
    // Keeps the composition and commits what the input method commits; false when read-only.
    bool processInputMethodEvent(QInputMethodEvent* event);

    // The composition in progress, shown at the caret but not part of the text.
    const QString& preeditText() const { return m_preedit; }
    const QList<QInputMethodEvent::Attribute>& preeditAttributes() const { return m_preeditAttributes; }
    // The input method's cursor within the composition, and whether it is to be drawn.
    int preeditCursor() const { return m_preeditCursor; }
    bool isPreeditCursorVisible() const { return m_preeditCursorVisible; }

    // Caret movement in the text (never further than the paragraph around `position` is read).
    qsizetype nextCursorPosition(qsizetype position, bool words) const;
    qsizetype previousCursorPosition(qsizetype position, bool words) const;
    qsizetype previousCodePoint(qsizetype position) const;
    // The word at `position` as [start, end): the word just before it when it ends there.
    std::pair<qsizetype, qsizetype> wordAt(qsizetype position) const;

Q_SIGNALS:
    // After each change of the controller, with the history and the caret already up to date.
    // `userEdit` says the change came from here; `removed` is then the text it took out, which
    // the controller no longer has.
    void controllerChanged(const TextChange& change, bool userEdit, const QString& removed);
    // A navigation key moved the caret (or found it could not): the view shows it.
    void navigated(qsizetype position);
    // Page Up or Page Down: the view scrolls by as many lines as the caret moved.
    void pageScrolled(qsizetype lines);
    void userEdited(const TextChange& change);
    void undoAvailable(bool available);
    void redoAvailable(bool available);

private:
    struct PendingEdit {
        qsizetype start = 0;
        QString removed;
        QString inserted;
        TextSelection selectionBefore;
        TextUndoStack::Kind kind = TextUndoStack::Kind::Other;
        bool fromHistory = false; // an undo or redo: not recorded again
    };

    QString text() const;
    qsizetype textLength() const;
    void onControllerChanged(const TextChange& change);
    void edit(qsizetype start, qsizetype end, const QString& text, TextUndoStack::Kind kind);
    void applyHistory(const TextUndoStack::Step& step, bool undoing);
    void moveTo(qsizetype position, bool keepAnchor);
    void insertTyped(const QString& text);
    bool handleNavigation(const QKeyEvent* event);
    qsizetype verticalMove(qsizetype position, qsizetype lines);
    qsizetype lineEndForCaret(qsizetype lineNumber) const;

    QPointer<TextController> m_controller;
    TextLineGeometry* m_geometry;
    TextUndoStack m_undo;
    std::optional<PendingEdit> m_pendingEdit;
    bool m_readOnly = false;
    std::function<QString()> m_readClipboard;
    std::function<void(const QString&)> m_writeClipboard;

    // The caret when the controller has no selection.
    qsizetype m_caret = 0;
    // The column Up and Down keep, from where the caret was before the first of them; -1 when none.
    qreal m_desiredX = -1;

    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_preeditAttributes;
    int m_preeditCursor = 0;
    bool m_preeditCursorVisible = true;
};
