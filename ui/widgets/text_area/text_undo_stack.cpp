#include "ui/widgets/text_area/text_undo_stack.h"

#include <utility>

namespace {

// A step holds at most this much typing, so one undo never takes back a whole session of it.
constexpr qsizetype kMaxMerged = 4096;

} // namespace

void TextUndoStack::record(Step step) {
    m_redo.clear();
    if (m_open && !m_undo.isEmpty() && step.kind != Kind::Other) {
        Step& last = m_undo.last();
        if (last.kind == step.kind && last.removed.size() + last.inserted.size() < kMaxMerged) {
            if (step.kind == Kind::Typing && step.removed.isEmpty() &&
                step.position == last.position + last.inserted.size()) {
                last.inserted += step.inserted;
                return;
            }
            if (step.kind == Kind::Backspace && step.inserted.isEmpty() && last.inserted.isEmpty() &&
                step.position + step.removed.size() == last.position) {
                last.removed.prepend(step.removed);
                last.position = step.position;
                return;
            }
            if (step.kind == Kind::DeleteForward && step.inserted.isEmpty() && last.inserted.isEmpty() &&
                step.position == last.position) {
                last.removed += step.removed;
                return;
            }
        }
    }
    m_open = step.kind != Kind::Other;
    m_undo.append(std::move(step));
}

std::optional<TextUndoStack::Step> TextUndoStack::takeUndo() {
    m_open = false;
    if (m_undo.isEmpty()) {
        return std::nullopt;
    }
    Step step = m_undo.takeLast();
    m_redo.append(step);
    return step;
}

std::optional<TextUndoStack::Step> TextUndoStack::takeRedo() {
    m_open = false;
    if (m_redo.isEmpty()) {
        return std::nullopt;
    }
    Step step = m_redo.takeLast();
    m_undo.append(step);
    return step;
}

void TextUndoStack::recordJoin(qsizetype position, const QString& received, const QString& joined) {
    m_open = false;
    m_redo.clear();
    if (!m_undo.isEmpty()) {
        Step& last = m_undo.last();
        const qsizetype lastEnd = last.position + last.inserted.size();
        if (last.kind == Kind::LineJoin && position >= last.position && position < lastEnd) {
            // The text from `position` to the end of the last join is the tail of that join's
            // line, which it brought in unchanged: as received it reads the same.
            last.removed += received.mid(lastEnd - position);
            last.inserted = last.inserted.left(position - last.position) + joined;
            return;
        }
    }
    for (const Step& step : std::as_const(m_undo)) {
        if (step.position + qMax(step.inserted.size(), step.removed.size()) > position) {
            m_undo.clear();
            break;
        }
    }
    m_undo.append(Step{position, received, joined, TextSelection{}, Kind::LineJoin});
}

void TextUndoStack::externalChange(const TextChange& change, qsizetype lengthBefore) {
    m_open = false;
    if (change.removed == 0 && change.inserted == 0) {
        return;
    }
    // Every step lies within the text as it was before the append, in every
    // state undoing or redoing passes through: appended text stays behind them.
    if (change.removed == 0 && change.start == lengthBefore) {
        return;
    }
    clear();
}

void TextUndoStack::clear() {
    m_undo.clear();
    m_redo.clear();
    m_open = false;
}
