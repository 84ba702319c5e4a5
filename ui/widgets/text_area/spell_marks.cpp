/*
 * Keeps a sorted list of the spans of unknown words in step with a text that goes on changing. An
 * edit first shifts or drops the marks around it, then has the words there judged, while a full
 * pass runs on a worker over copies and swaps in a new list when it ends. m_sincePass ties the two
 * together: edits are noted there during a pass and replayed over its answer. m_marks has no lock,
 * so everything but the worker's lambda belongs on this object's own thread.
 */
#include "ui/widgets/text_area/spell_marks.h"

#include "ui/spelling/spell_checker.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace {

// Text changes larger than this are judged by a pass over the whole text rather than at once.
constexpr qsizetype kCheckNowLimit = 4096;

using Span = SpellWords::Span;

} // namespace

SpellMarks::SpellMarks(TextController* controller, SpellChecker* checker,
                       std::function<std::pair<qsizetype, qsizetype>()> visibleRange, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_checker(checker)
    , m_visibleRange(std::move(visibleRange)) {
    if (m_controller) {
        connect(m_controller, &TextController::changed, this, &SpellMarks::onTextChanged);
    }
    connect(m_checker, &SpellChecker::changed, this, &SpellMarks::recheck);
    recheck();
}

SpellMarks::~SpellMarks() {
    // Disconnects before waiting, so that no finished signal reaches onPassDone() while the object
    // is being taken apart. The watcher is a child of this object and is deleted with it.
    if (m_pass) {
        m_pass->disconnect(this);
        m_pass->waitForFinished();
    }
}

QList<Span> SpellMarks::marksIn(qsizetype from, qsizetype to) const {
    QList<Span> found;
    // Marks do not overlap, so their ends ascend like their starts and can be searched by. A mark
    // [5, 9) is skipped for from = 9, as its end is exclusive.
    auto it = std::lower_bound(m_marks.begin(), m_marks.end(), from,
                               [](const Span& span, qsizetype position) { return span.end() <= position; });
    for (; it != m_marks.end() && it->start < to; ++it) {
        found.append(*it);
    }
    return found;
}

std::optional<Span> SpellMarks::markAt(qsizetype position) const {
    // Unlike marksIn() this compares with <, so a caret right behind a word still finds it:
    // position 9 gives the mark [5, 9).
    auto it = std::lower_bound(m_marks.begin(), m_marks.end(), position,
                               [](const Span& span, qsizetype p) { return span.end() < p; });
    if (it != m_marks.end() && it->start <= position && position <= it->end()) {
        return *it;
    }
    return std::nullopt;
}

std::pair<qsizetype, qsizetype> SpellMarks::unmarkedRunAt(qsizetype position, qsizetype length) const {
    // With marks [3, 7) and [12, 15), position 9 and length 20 the answer is [7, 12). The clamps
    // below keep `position` within the result even when it lies inside a mark.
    auto next = std::lower_bound(m_marks.begin(), m_marks.end(), position,
                                 [](const Span& span, qsizetype p) { return span.end() <= p; });
    const qsizetype to = next != m_marks.end() ? qMin(next->start, length) : length;
    const qsizetype from = next != m_marks.begin() ? (next - 1)->end() : 0;
    return {qMin(from, position), qMax(to, position)};
}

std::optional<Span> SpellMarks::nextMark(qsizetype position) const {
    if (m_marks.empty()) {
        return std::nullopt;
    }
    auto it = std::upper_bound(m_marks.begin(), m_marks.end(), position,
                               [](qsizetype p, const Span& span) { return p < span.start; });
    return it != m_marks.end() ? *it : m_marks.front();
}

void SpellMarks::replaceRange(qsizetype from, qsizetype to, std::vector<Span> found) {
    auto first =
        std::lower_bound(m_marks.begin(), m_marks.end(), from,
                         [](const Span& span, qsizetype position) { return span.end() <= position; });
    auto last = first;
    while (last != m_marks.end() && last->start < to) {
        ++last;
    }
    const bool same = std::equal(first, last, found.begin(), found.end());
    if (same) {
        return;
    }
    // Old marks may stick out of the range that was judged, so the part to redraw grows to cover
    // them before they are erased.
    qsizetype dirtyFrom = from;
    qsizetype dirtyTo = to;
    if (first != last) {
        dirtyFrom = qMin(dirtyFrom, first->start);
        dirtyTo = qMax(dirtyTo, (last - 1)->end());
    }
    const auto at = m_marks.erase(first, last);
    m_marks.insert(at, found.begin(), found.end());
    Q_EMIT marksChanged(dirtyFrom, dirtyTo);
}

void SpellMarks::checkNow(qsizetype from, qsizetype to) {
    if (!m_controller) {
        return;
    }
    const QString text = m_controller->text();
    std::vector<Span> found;
    if (m_checker->isActive()) {
        const QList<Span> words = SpellWords::wordsIn(text, from, to, m_checker->script());
        // Widens the range to whole words, so that their old marks are replaced too. Judging [10,
        // 11) inside a word [8, 14) replaces the marks in [8, 14).
        if (!words.isEmpty()) {
            from = qMin(from, words.front().start);
            to = qMax(to, words.back().end());
        }
        for (const Span& word : words) {
            if (!m_checker->isKnown(text.mid(word.start, word.length))) {
                found.push_back(word);
            }
        }
    }
    replaceRange(from, to, std::move(found));
}

void SpellMarks::onTextChanged(const TextChange& change) {
    if (change.removed == 0 && change.inserted == 0) {
        return;
    }
    if (m_pass) {
        m_sincePass.push_back(change);
    }
    // Marks after the change move with their words; marks the change touched go.
    const qsizetype delta = change.inserted - change.removed;
    const qsizetype changeEnd = change.start + change.removed;
    bool touched = false;
    // A mark ending exactly at the change counts as touched, since a letter typed there makes the
    // word longer. The same holds below for one that starts where the change ends. Removing 2 and
    // inserting 5 at 10 moves a mark from 20 to 23 but drops one at 12.
    auto first = std::lower_bound(m_marks.begin(), m_marks.end(), change.start,
                                  [](const Span& span, qsizetype position) { return span.end() < position; });
    for (auto it = first; it != m_marks.end(); ++it) {
        if (it->start > changeEnd) {
            it->start += delta;
        } else {
            touched = true;
            it->length = -1; // dropped below
        }
    }
    if (touched) {
        m_marks.erase(std::remove_if(first, m_marks.end(), [](const Span& span) { return span.length < 0; }),
                      m_marks.end());
    }
    if (change.inserted > kCheckNowLimit) {
        if (touched) {
            Q_EMIT marksChanged(change.start, change.start + change.inserted);
        }
        recheck();
        return;
    }
    checkNow(change.start, change.start + change.inserted);
    // Needed besides the signal of replaceRange(): the touched marks are already gone by then, so
    // if the word is now known it compares nothing with nothing and stays silent.
    if (touched) {
        Q_EMIT marksChanged(change.start, change.start + change.inserted);
    }
}

void SpellMarks::recheck() {
    if (!m_controller) {
        return;
    }
    if (!m_checker->isActive()) {
        if (m_pass) {
            // A running worker is not stopped. Its answer is cut off from this object, and the
            // watcher deletes itself once it has finished.
            m_pass->disconnect(this);
            connect(m_pass, &QFutureWatcherBase::finished, m_pass, &QObject::deleteLater);
            m_pass = nullptr;
        }
        if (!m_marks.empty()) {
            const qsizetype from = m_marks.front().start;
            const qsizetype to = m_marks.back().end();
            m_marks.clear();
            Q_EMIT marksChanged(from, to);
        }
        return;
    }
    // What the user sees is right at once; the rest follows from the worker.
    const auto [from, to] = m_visibleRange ? m_visibleRange() : std::pair<qsizetype, qsizetype>{0, 0};
    checkNow(from, to);
    startPass();
}

void SpellMarks::startPass() {
    if (m_pass) {
        m_pass->disconnect(this);
        connect(m_pass, &QFutureWatcherBase::finished, m_pass, &QObject::deleteLater);
    }
    // The copy taken below already holds the earlier edits, so replaying them over the answer
    // would shift its marks twice.
    m_sincePass.clear();
    m_pass = new QFutureWatcher<std::vector<Span>>(this);
    m_passGeneration = m_checker->generation();
    // Connected before setFuture(), so that a pass that ends at once is not missed.
    connect(m_pass, &QFutureWatcherBase::finished, this, &SpellMarks::onPassDone);
    m_pass->setFuture(QtConcurrent::run(
        [text = m_controller->text(), snapshot = m_checker->snapshot()]() -> std::vector<Span> {
            std::vector<Span> found;
            const QList<Span> words = SpellWords::wordsIn(text, 0, text.size(), snapshot.script);
            for (const Span& word : words) {
                if (!snapshot.isKnown(text.mid(word.start, word.length))) {
                    found.push_back(word);
                }
            }
            return found;
        }));
}

void SpellMarks::onPassDone() {
    QFutureWatcher<std::vector<Span>>* pass = std::exchange(m_pass, nullptr);
    pass->deleteLater();
    // An answer made with an outdated dictionary is thrown away and the work starts over, without
    // completed() being emitted for it.
    if (m_passGeneration != m_checker->generation() || !m_controller) {
        recheck();
        return;
    }
    std::vector<Span> found = pass->result();
    // Replays the edits made since the copy: the spans they touched were judged when they were made.
    std::vector<std::pair<qsizetype, qsizetype>> judged;
    for (const TextChange& change : m_sincePass) {
        const qsizetype delta = change.inserted - change.removed;
        const qsizetype changeEnd = change.start + change.removed;
        std::vector<Span> moved;
        moved.reserve(found.size());
        for (const Span& span : found) {
            if (span.end() < change.start) {
                moved.push_back(span);
            } else if (span.start > changeEnd) {
                moved.push_back({span.start + delta, span.length});
            }
        }
        found = std::move(moved);
        // Ranges noted for earlier edits move with later ones. After [30, 31) was judged,
        // inserting 4 characters at 10 makes it [34, 35).
        for (auto& [from, to] : judged) {
            if (from > changeEnd) {
                from += delta;
                to += delta;
            }
        }
        judged.emplace_back(change.start, change.start + change.inserted);
    }
    m_sincePass.clear();
    // Keep the marks made meanwhile where edits were judged at once.
    for (const auto& [from, to] : judged) {
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [from = from, to = to](const Span& span) {
                                       return span.end() >= from && span.start <= to;
                                   }),
                    found.end());
        for (const Span& mark : marksIn(from, to + 1)) {
            found.push_back(mark);
        }
    }
    // Overlapping ranges can add the same mark twice. Sorting puts such pairs side by side for
    // unique() and restores the order the searches rely on.
    std::sort(found.begin(), found.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    const qsizetype length = m_controller->length();
    if (found != m_marks) {
        m_marks = std::move(found);
        Q_EMIT marksChanged(0, length);
    }
    Q_EMIT completed();
}
