#include "ui/speech/spoken_text_map.h"

void SpokenTextMap::reset(qsizetype spokenLength) {
    m_changes.clear();
    m_shift = 0;
    m_spokenEnd = spokenLength;
    m_lastStart = 0;
}

void SpokenTextMap::record(qsizetype start, qsizetype removed, qsizetype inserted) {
    if (removed == 0 && inserted == 0) {
        return; // the selection moved
    }
    if (start >= m_spokenEnd) {
        return; // after everything spoken: no word moves
    }
    m_changes.push_back({start, removed, inserted});
    if (start + removed <= m_spokenEnd) {
        m_spokenEnd += inserted - removed;
    } else {
        m_spokenEnd = start + inserted;
    }
}

std::optional<std::pair<qsizetype, qsizetype>> SpokenTextMap::map(qsizetype start, qsizetype end) {
    if (start < m_lastStart) {
        return std::nullopt; // folded shifts hold for later words only
    }
    m_lastStart = start;
    qsizetype from = start + m_shift;
    qsizetype to = end + m_shift;
    // Leading changes wholly before this word hold for every later word too.
    while (!m_changes.empty() && m_changes.front().start + m_changes.front().removed <= from) {
        const qsizetype delta = m_changes.front().inserted - m_changes.front().removed;
        m_shift += delta;
        from += delta;
        to += delta;
        m_changes.pop_front();
    }
    for (const Change& change : m_changes) {
        if (to <= change.start) {
            continue; // after the word
        }
        if (from >= change.start + change.removed) {
            const qsizetype delta = change.inserted - change.removed;
            from += delta;
            to += delta;
            continue;
        }
        return std::nullopt; // the word itself was edited
    }
    return std::make_pair(from, to);
}
