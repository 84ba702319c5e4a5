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
    enum class Kind { Typing, Backspace, DeleteForward, Other };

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
    // Called for every change of the text that is not one of the steps.
    void externalChange(const TextChange& change, qsizetype lengthBefore);
    void clear();

private:
    QList<Step> m_undo;
    QList<Step> m_redo;
    bool m_open = false;
};
