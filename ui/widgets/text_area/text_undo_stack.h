#pragma once

#include "ui/base/app_export.h"
#include "ui/provider/text_controller.h"

#include <QList>
#include <QString>

#include <optional>

// The user's own edits of the text area, to undo and redo. Text the pen
// appends is not one of them: an append lands after everything the steps
// touch, so they stay valid; any other change made from outside (the text set
// or cleared) leaves no step that could be applied safely, so both stacks are
// emptied.
class APP_EXPORT TextUndoStack {
public:
    // LineJoin: the pen's line joined to a word broken at the end of the line before; undoing it
    // brings back the text as received.
    enum class Kind { Typing, Backspace, DeleteForward, Other, LineJoin };

    struct Step {
        qsizetype position = 0;
        QString removed;  // what the edit took out at `position`
        QString inserted; // what it put in there
        TextSelection selectionBefore;
        Kind kind = Kind::Other;
    };

    // Records an edit; a typed character or a deleted one joins the step before
    // when it continues it. Clears what could be redone.
    void record(Step step);
    // The next typed character starts a step of its own (the caret moved).
    void closeStep() { m_open = false; }
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    // The step to undo, moved over to the redo side.
    std::optional<Step> takeUndo();
    // The step to redo, moved back to the undo side.
    std::optional<Step> takeRedo();
    // The pen's line joined at `position` (the text there read `received`, it reads `joined`; the
    // text ended there). A join into the line the join before it brought extends that step, so one
    // undo gives back all the line breaks the chain of joins took. A join into a step of the
    // user's own would leave that step pointing at changed text: the history is then emptied.
    void recordJoin(qsizetype position, const QString& received, const QString& joined);
    // Called for every change of the text that is not one of the steps.
    void externalChange(const TextChange& change, qsizetype lengthBefore);
    void clear();

private:
    QList<Step> m_undo;
    QList<Step> m_redo;
    bool m_open = false;
};
