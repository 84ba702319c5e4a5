#pragma once

#include "ui/base/app_export.h"

#include <QtGlobal>

#include <deque>
#include <optional>
#include <utility>

// Maps offsets in the text a reading was started with to offsets in the text
// as it is now. The synthesizer reports each word as offsets into the text it
// was given, while the user may go on typing and the pen goes on appending:
// the word to highlight has moved by what changed before it, and is gone when
// an edit touched it.
//
// Cheap per word however long the text: changes after the spoken text (the
// pen's appends) are not kept at all, and since words arrive in order, a
// change that lies before the word just reached becomes a plain shift for
// every later word and is folded into one number.
class APP_EXPORT SpokenTextMap {
public:
    // A new reading of a text of `spokenLength` code units, equal to the current text.
    void reset(qsizetype spokenLength);
    // The current text changed: `removed` units at `start` were replaced by `inserted` ones.
    void record(qsizetype start, qsizetype removed, qsizetype inserted);
    // Where spoken [start, end) is now; none when an edit touched it or the
    // words come back out of order. Call with words in reading order.
    std::optional<std::pair<qsizetype, qsizetype>> map(qsizetype start, qsizetype end);

    // Changes kept for later words (for checks).
    qsizetype pendingChanges() const { return static_cast<qsizetype>(m_changes.size()); }

private:
    struct Change {
        qsizetype start;
        qsizetype removed;
        qsizetype inserted;
    };
    std::deque<Change> m_changes;
    qsizetype m_shift = 0;     // changes folded away: every later word moves by this
    qsizetype m_spokenEnd = 0; // where the end of the spoken text is now
    qsizetype m_lastStart = 0;
};
