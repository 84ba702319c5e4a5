#pragma once

#include "ui/base/app_export.h"
#include "ui/provider/text_controller.h"
#include "ui/spelling/spell_words.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class SpellChecker;

// The words of the shared text its dictionary does not know, for the text
// area to underline, to offer corrections for and to step through.
//
// An edit or a line from the pen is judged at once, word by word, around what
// changed (a few words: microseconds). Everything else, after the text was set
// or pasted whole, the scan language switched or a word added, is judged in
// two parts: the words on screen at once, so the view is right when it is
// drawn next, and the whole text on a worker over a copy of it (QString is
// shared, so the copy costs nothing) while the window goes on. When the
// worker's answer arrives, the edits made meanwhile are replayed over it, so
// its marks land on the words they belong to; the spans those edits touched
// were judged as they happened and keep that judgement.
class APP_EXPORT SpellMarks : public QObject {
    Q_OBJECT
public:
    // `visibleRange` answers the part of the text on screen, [from, to).
    SpellMarks(TextController* controller, SpellChecker* checker,
               std::function<std::pair<qsizetype, qsizetype>()> visibleRange, QObject* parent = nullptr);
    ~SpellMarks() override;

    // The unknown words that overlap [from, to), in text order.
    QList<SpellWords::Span> marksIn(qsizetype from, qsizetype to) const;
    // The unknown word that holds `position` (or ends there), if any.
    std::optional<SpellWords::Span> markAt(qsizetype position) const;
    // The first unknown word that starts after `position`, from the start again after the last one.
    std::optional<SpellWords::Span> nextMark(qsizetype position) const;
    // Around `position`, outside any unknown word: from the end of the one before to the start
    // of the one after ([0, length) without any), for runs of the same text attributes.
    std::pair<qsizetype, qsizetype> unmarkedRunAt(qsizetype position, qsizetype length) const;
    qsizetype count() const { return qsizetype(m_marks.size()); }
    // Whether the whole text has been judged (no worker pass under way).
    bool isComplete() const { return !m_pass; }

    // Judges the whole text again (the dictionary or its words changed).
    void recheck();

Q_SIGNALS:
    // The marks in [from, to) changed: the view draws that part again.
    void marksChanged(qsizetype from, qsizetype to);
    // The worker's pass over the whole text is done.
    void completed();

private:
    void onTextChanged(const TextChange& change);
    // Judges the words in [from, to) now, replacing the marks there.
    void checkNow(qsizetype from, qsizetype to);
    void startPass();
    void onPassDone();
    void replaceRange(qsizetype from, qsizetype to, std::vector<SpellWords::Span> found);

    QPointer<TextController> m_controller;
    SpellChecker* m_checker;
    std::function<std::pair<qsizetype, qsizetype>()> m_visibleRange;
    std::vector<SpellWords::Span> m_marks; // sorted by start, never overlapping

    QFutureWatcher<std::vector<SpellWords::Span>>* m_pass = nullptr;
    quint64 m_passGeneration = 0;
    // The changes made since the worker took its copy, to replay over its answer.
    std::vector<TextChange> m_sincePass;
};
