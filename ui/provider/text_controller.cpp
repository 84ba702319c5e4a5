/*
 * Keeps one text with its selection and reports each edit as one splice. The methods measure the
 * splice against the old text, store the result and emit last, so listeners see the finished
 * state.
 */
#include "ui/provider/text_controller.h"

TextController::TextController(QObject* parent)
    : QObject(parent) {}

void TextController::setText(const QString& text) {
    const TextChange change{0, m_text.size(), text.size()};
    m_text = text;
    m_selection = {};
    Q_EMIT changed(change);
}

void TextController::append(const QString& text) {
    const TextChange change{m_text.size(), 0, text.size()};
    // QString grows its capacity geometrically, so this is amortised in the size of `text`.
    m_text.append(text);
    m_selection = {};
    Q_EMIT changed(change);
}

void TextController::appendJoined(qsizetype from, const QString& replacement, const QString& text) {
    from = qBound<qsizetype>(0, from, m_text.size());
    const QString joined = replacement + text;
    // With "foo exam-", from 4, replacement "exam" and text "ple", received is "exam-ple" and
    // joined is "example"; the change is 4, 5 removed, 7 inserted.
    JoinedLine join{from, m_text.mid(from) + text, joined};
    const TextChange change{from, m_text.size() - from, joined.size()};
    m_text.truncate(from);
    m_text.append(joined);
    m_selection = {};
    m_join = std::move(join);
    Q_EMIT changed(change);
    m_join.reset();
}

void TextController::replace(qsizetype start, qsizetype end, const QString& text,
                             TextSelection selectionAfter) {
    start = qBound<qsizetype>(0, start, m_text.size());
    // An end before start counts as start, which makes the edit a plain insertion.
    end = qBound<qsizetype>(start, end, m_text.size());
    const TextChange change{start, end - start, text.size()};
    if (start == m_text.size()) {
        m_text.append(text);
    } else {
        m_text.replace(start, end - start, text);
    }
    // Clamped after the edit, because the offsets refer to the new text.
    m_selection = clamped(selectionAfter);
    Q_EMIT changed(change);
}

void TextController::setSelection(TextSelection selection) {
    selection = clamped(selection);
    if (selection == m_selection) {
        return;
    }
    m_selection = selection;
    Q_EMIT changed(TextChange{0, 0, 0});
}

TextSelection TextController::clamped(TextSelection selection) const {
    // One negative offset is enough to drop the whole selection.
    if (!selection.isValid()) {
        return {};
    }
    return {qMin(selection.base, m_text.size()), qMin(selection.extent, m_text.size())};
}
