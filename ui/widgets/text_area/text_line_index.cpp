/*
 * Splits text into paragraphs at each "\n" and paragraphs into visual lines, which are either laid
 * out by the LineBreaker (known) or guessed from an average line length. After an edit,
 * applyChange() patches the stored paragraphs and keeps the lines the edit can't affect;
 * relayoutAfterChange() then lays out from the edited spot, realize() does so for a requested
 * range of lines, and layoutStep() works through the rest in slices. All three go through chain(),
 * which replaces guesses with real lines. Line numbers are refreshed only when asked for, and
 * changed ranges collect until takeDamage() hands them over.
 */
#include "ui/widgets/text_area/text_line_index.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Characters after which a line may break that the estimate snaps to.
bool isBreakSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == QChar(0x3000);
}

// Offset of the first character with a strong direction in [from, to), or -1.
qsizetype firstStrongIn(const QString& text, qsizetype from, qsizetype to, Qt::LayoutDirection* direction) {
    for (qsizetype i = from; i < to; ++i) {
        char32_t cp = text.at(i).unicode();
        // A surrogate pair is joined first, since direction is a property of the whole code point
        // and not of its halves.
        if (QChar::isHighSurrogate(cp) && i + 1 < to && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        }
        // Digits, spaces and punctuation have no strong direction and are passed over: "12 "
        // followed by a Hebrew letter gives offset 3 and right-to-left. When nothing strong is
        // found, `*direction` is left as the caller set it.
        switch (QChar::direction(cp)) {
        case QChar::DirL:
            *direction = Qt::LeftToRight;
            return i;
        case QChar::DirR:
        case QChar::DirAL:
            *direction = Qt::RightToLeft;
            return i;
        default:
            break;
        }
        if (cp > 0xFFFF) {
            ++i;
        }
    }
    return -1;
}

} // namespace

// Starts as the index of an empty text: one paragraph with one line. There is never less than
// that, which is why lookups can take "the last one that starts at or before" without checking for
// an empty list.
TextLineIndex::TextLineIndex(LineBreaker* breaker)
    : m_breaker(breaker) {
    m_paragraphs.append(Paragraph{});
    m_paragraphs.first().lines.append(Line{0, false});
    m_lineCount = 1;
    m_numberedParagraphs = 1;
}

void TextLineIndex::reset(const QString& text) {
    m_paragraphs.clear();
    const QStringView view(text);
    qsizetype start = 0;
    // Runs once more after the last "\n", so "a\n" gives two paragraphs, (0, length 1) and (2,
    // length 0), and an empty text gives one empty paragraph.
    for (;;) {
        const qsizetype newline = view.indexOf(u'\n', start);
        const qsizetype end = newline < 0 ? text.size() : newline;
        m_paragraphs.append(makeParagraph(text, start, end - start));
        if (newline < 0) {
            break;
        }
        start = newline + 1;
    }
    m_numberedParagraphs = 0;
    m_firstDirty = 0;
    // A relayout still waiting from an earlier edit would point into the paragraphs just thrown
    // away.
    m_syncParagraph = -1;
    addDamage(0, text.size(), true);
}

TextLineIndex::Paragraph TextLineIndex::makeParagraph(const QString& text, qsizetype start,
                                                      qsizetype length) const {
    Paragraph p;
    p.start = start;
    p.length = length;
    resolveDirection(text, p);
    appendEstimate(text, p, 0, length, p.lines);
    return p;
}

// Takes the direction from the first strong character, left-to-right when there is none.
// `firstStrong` is kept relative to the paragraph, so it stays right when edits further up shift
// the paragraph's start.
void TextLineIndex::resolveDirection(const QString& text, Paragraph& p) const {
    Qt::LayoutDirection direction = Qt::LeftToRight;
    const qsizetype strong = firstStrongIn(text, p.start, p.start + p.length, &direction);
    p.firstStrong = strong < 0 ? -1 : strong - p.start;
    p.direction = direction;
}

void TextLineIndex::appendEstimate(const QString& text, const Paragraph& p, qsizetype from, qsizetype to,
                                   QList<Line>& out) const {
    // Added even when `from` equals `to`, so that an empty paragraph still has a line.
    out.append(Line{from, false});
    const qsizetype perLine = qMax<qsizetype>(8, m_breaker->charsPerLineHint());
    qsizetype pos = from;
    // A rest of up to one and a half lines stays in one piece, which avoids a tiny last line. With
    // 40 per line, 100 characters without spaces become lines at 0 and 40, the second one 60 long.
    while (to - pos > perLine + perLine / 2) {
        const qsizetype guess = pos + perLine;
        qsizetype start = -1;
        // Prefer to start a piece after a space, as a real line would.
        for (qsizetype k = guess; k > guess - 24 && k > pos + 1; --k) {
            if (isBreakSpace(text.at(p.start + k - 1))) {
                start = k;
                break;
            }
        }
        if (start < 0) {
            // Never inside a surrogate pair or before a combining mark.
            start = guess;
            while (start < to) {
                const QChar c = text.at(p.start + start);
                if (!c.isLowSurrogate() && !c.isMark()) {
                    break;
                }
                ++start;
            }
        }
        if (start >= to) {
            break;
        }
        out.append(Line{start, false});
        pos = start;
    }
}

// An edit leaves all inserted text in the one line it hit, so a large paste would count as a
// single line until laid out. This cuts such a line into estimated pieces to keep the line count
// realistic. Line `i` still starts where it did, as the first piece begins there. Known lines are
// left alone, so the caller must clear `known` first.
void TextLineIndex::splitLongUnknown(const QString& text, Paragraph& p, qsizetype i) const {
    if (p.lines.at(i).known) {
        return;
    }
    const qsizetype from = p.lines.at(i).start;
    const qsizetype to = p.lineEnd(i);
    const qsizetype perLine = qMax<qsizetype>(8, m_breaker->charsPerLineHint());
    if (to - from <= 3 * perLine) {
        return;
    }
    QList<Line> pieces;
    appendEstimate(text, p, from, to, pieces);
    p.lines.remove(i, 1);
    p.lines.insert(i, pieces.size(), Line{});
    std::copy(pieces.cbegin(), pieces.cend(), p.lines.begin() + i);
}

// Finds the last paragraph that starts at or before `position`. The offset of a "\n" belongs to
// the paragraph it ends: in "ab\ncd", 2 is in paragraph 0 and 3 in paragraph 1.
qsizetype TextLineIndex::paragraphAt(qsizetype position) const {
    auto it = std::upper_bound(m_paragraphs.cbegin(), m_paragraphs.cend(), position,
                               [](qsizetype pos, const Paragraph& p) { return pos < p.start; });
    return qMax<qsizetype>(0, (it - m_paragraphs.cbegin()) - 1);
}

qsizetype TextLineIndex::lineIndexIn(const Paragraph& p, qsizetype relative) {
    auto it = std::upper_bound(p.lines.cbegin(), p.lines.cend(), relative,
                               [](qsizetype pos, const Line& l) { return pos < l.start; });
    return qMax<qsizetype>(0, (it - p.lines.cbegin()) - 1);
}

qsizetype TextLineIndex::relayoutStart(const QString& text, const Paragraph& p, qsizetype relative,
                                       qsizetype i) const {
    // A line ends where the first unbreakable piece of the next line did not
    // fit. So the line before the one that changed must be laid out again only
    // when the change touches that first piece: then the piece may fit now.
    while (i > 0) {
        const qsizetype lineStart = p.lines.at(i).start;
        // Only text that ends two code units before the change is examined, and at most 64 units
        // of the line. A break must lie strictly inside that stretch, because its end always
        // counts as a boundary. With a line at 40 and a change at 50, units 40 to 48 are searched;
        // a break at 45 proves that the first piece is untouched, and the walk back stops.
        const qsizetype limit = qMin(relative - 2, lineStart + 64);
        if (limit - lineStart > 1) {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.constData() + p.start + lineStart,
                                       limit - lineStart);
            const qsizetype next = finder.toNextBoundary();
            if (next > 0 && next < limit - lineStart) {
                break;
            }
        }
        --i;
    }
    return i;
}

// `text` is the text after the change, while the paragraphs still hold offsets from before it.
// Both lookups must therefore come before any start is shifted. Removing a "\n" makes them differ:
// in "ab\ncd", removing [2, 3) gives paragraphs 0 and 1.
void TextLineIndex::applyChange(const QString& text, const TextChange& change) {
    const qsizetype oldEnd = change.start + change.removed;
    const qsizetype delta = change.inserted - change.removed;
    const qsizetype pi = paragraphAt(change.start);
    const qsizetype pj = paragraphAt(oldEnd);
    const QStringView inserted = QStringView(text).sliced(change.start, change.inserted);
    const qsizetype firstNewline = inserted.indexOf(u'\n');

    if (pi == pj && firstNewline < 0) {
        Paragraph& p = m_paragraphs[pi];
        const qsizetype oldCount = p.lines.size();
        const qsizetype relStart = change.start - p.start;
        const qsizetype relOldEnd = oldEnd - p.start;
        const qsizetype li = lineIndexIn(p, relStart);
        // Lines that started inside the removed text are gone; those after it keep their extent.
        qsizetype b = li + 1;
        while (b < p.lines.size() && p.lines.at(b).start < relOldEnd) {
            ++b;
        }
        p.lines.remove(li + 1, b - (li + 1));
        for (qsizetype k = li + 1; k < p.lines.size(); ++k) {
            p.lines[k].start += delta;
        }
        // With lines at 0, 40 and 80, removing [40, 80) shifts the third line to 40 as well. Once
        // the emptied one is dropped, `li` names the line that moved up, and that is the one
        // marked for layout below.
        if (li + 1 < p.lines.size() && p.lines.at(li + 1).start == p.lines.at(li).start) {
            // The whole of line `li` was removed: the line after it now starts there.
            p.lines.remove(li, 1);
        }
        p.length += delta;

        const Qt::LayoutDirection oldDirection = p.direction;
        // The paragraph is searched again only when the change is at or before the deciding
        // character. If there was none, only the inserted text can have brought one, so typing
        // into a long paragraph doesn't rescan it.
        if (p.firstStrong >= 0 && relStart > p.firstStrong) {
            // The character that decides the direction is before the change.
        } else if (p.firstStrong < 0) {
            Qt::LayoutDirection direction = p.direction;
            const qsizetype strong =
                firstStrongIn(text, change.start, change.start + change.inserted, &direction);
            if (strong >= 0) {
                p.firstStrong = strong - p.start;
                p.direction = direction;
            }
        } else {
            resolveDirection(text, p);
        }

        qsizetype from = relayoutStart(text, p, relStart, li);
        // Lines are broken for a given direction, so when it flips, none of the paragraph's lines
        // can be kept.
        if (p.direction != oldDirection) {
            from = 0;
            for (Line& line : p.lines) {
                line.known = false;
            }
        }
        for (qsizetype k = from; k <= li; ++k) {
            p.lines[k].known = false;
        }
        // Comes after the marking, since it skips lines that are still known.
        splitLongUnknown(text, p, li);
        p.exact = qMin(p.exact, from);
        updateExact(p, from);
        // Only the paragraph starts need shifting; line starts are relative to them.
        for (qsizetype k = pi + 1; k < m_paragraphs.size(); ++k) {
            m_paragraphs[k].start += delta;
        }
        const bool moved = p.lines.size() != oldCount;
        if (moved) {
            linesChangedIn(pi);
        }
        markDirty(pi);
        m_syncParagraph = pi;
        m_syncLine = from;
        addDamage(p.start + p.lines.at(from).start, change.start + change.inserted, moved);
        return;
    }

    // The change joins or splits paragraphs.
    const Paragraph a = m_paragraphs.at(pi);
    const Paragraph b = m_paragraphs.at(pj);
    const qsizetype relStartA = change.start - a.start;
    const qsizetype relOldEndB = oldEnd - b.start;
    // Where the old last paragraph ends in the new text. Joining "ab\ncd" by removing the "\n"
    // gives 3 + 2 - 1 = 4.
    const qsizetype lastEnd = b.start + b.length + delta;
    QList<qsizetype> newlines;
    for (qsizetype k = firstNewline; k >= 0; k = inserted.indexOf(u'\n', k + 1)) {
        newlines.append(change.start + k);
    }

    QList<Paragraph> made;
    Paragraph first;
    first.start = a.start;
    first.length = (newlines.isEmpty() ? lastEnd : newlines.first()) - a.start;
    const qsizetype li = lineIndexIn(a, relStartA);
    first.lines = a.lines.mid(0, li + 1);
    if (a.firstStrong >= 0 && relStartA > a.firstStrong) {
        first.direction = a.direction;
        first.firstStrong = a.firstStrong;
    } else {
        resolveDirection(text, first);
    }
    // Lines of the old last paragraph after the change keep their extent, shifted to where they are now.
    auto appendTail = [&](Paragraph& to, bool keepKnown) {
        for (const Line& line : b.lines) {
            const qsizetype absolute = b.start + line.start;
            if (line.start < relOldEndB || absolute <= change.start) {
                continue;
            }
            const qsizetype relative = absolute + delta - to.start;
            // Line starts must strictly ascend and lie inside the paragraph, or the binary
            // searches and line lengths would go wrong.
            if (relative <= to.lines.constLast().start || relative >= to.length) {
                continue;
            }
            to.lines.append(Line{relative, keepKnown && line.known});
        }
    };
    if (newlines.isEmpty()) {
        // Known lines stay known only if the joined paragraph has the direction they were laid out
        // for.
        appendTail(first, first.direction == b.direction);
    }
    const qsizetype from = first.direction == a.direction ? relayoutStart(text, first, relStartA, li) : 0;
    for (qsizetype k = from; k < first.lines.size() && first.lines.at(k).start <= relStartA; ++k) {
        first.lines[k].known = false;
    }
    if (first.direction != a.direction) {
        for (Line& line : first.lines) {
            line.known = false;
        }
    }
    splitLongUnknown(text, first, li);
    first.exact = 0;
    updateExact(first, 0);
    made.append(first);

    for (qsizetype k = 0; k + 1 < newlines.size(); ++k) {
        made.append(makeParagraph(text, newlines.at(k) + 1, newlines.at(k + 1) - newlines.at(k) - 1));
    }
    if (!newlines.isEmpty()) {
        Paragraph last;
        last.start = newlines.constLast() + 1;
        last.length = lastEnd - last.start;
        resolveDirection(text, last);
        // The end of the inserted text within the last new paragraph. Pressing Enter in the middle
        // of a line gives 0: one unknown line is made at the start, and it reaches to the next old
        // line that is kept.
        const qsizetype tail = change.start + change.inserted - last.start;
        appendEstimate(text, last, 0, tail, last.lines);
        appendTail(last, last.direction == b.direction);
        last.exact = 0;
        updateExact(last, 0);
        made.append(last);
    }

    m_paragraphs.remove(pi, pj - pi + 1);
    m_paragraphs.insert(pi, made.size(), Paragraph{});
    std::move(made.begin(), made.end(), m_paragraphs.begin() + pi);
    for (qsizetype k = pi + made.size(); k < m_paragraphs.size(); ++k) {
        m_paragraphs[k].start += delta;
    }
    linesChangedIn(pi);
    markDirty(pi);
    m_syncParagraph = pi;
    m_syncLine = from;
    addDamage(a.start + m_paragraphs.at(pi).lines.at(from).start, text.size(), true);
}

void TextLineIndex::relayoutAfterChange(const QString& text, int maxLines, const LineSink& sink) {
    const qsizetype paragraph = m_syncParagraph;
    // Cleared first, so each change is followed up at most once. Whatever `maxLines` leaves over
    // is still marked dirty and is picked up by layoutStep().
    m_syncParagraph = -1;
    if (paragraph < 0 || paragraph >= m_paragraphs.size()) {
        return;
    }
    const Paragraph& p = m_paragraphs.at(paragraph);
    const qsizetype i = qMin(m_syncLine, p.lines.size() - 1);
    if (!p.lines.at(i).known) {
        chain(text, paragraph, i, maxLines, sink);
    }
}

// Lays out lines from line `i` on, each starting where the one before ended, until the paragraph
// ends, `maxLines` are done, or a line ends exactly where a known one starts. So a known line's
// successor always starts at its end. Returns how many lines were laid out.
int TextLineIndex::chain(const QString& text, qsizetype paragraph, qsizetype i, int maxLines,
                         const LineSink& sink) {
    Paragraph& p = m_paragraphs[paragraph];
    const qsizetype oldCount = p.lines.size();
    const qsizetype firstStart = p.lines.at(i).start;
    qsizetype lastEnd = firstStart;
    int laid = 0;
    while (i < p.lines.size() && laid < maxLines) {
        const qsizetype start = p.lines.at(i).start;
        LineBreaker::Line line =
            m_breaker->layoutLine(text, p.start + start, p.start + p.length, p.direction, bool(sink));
        const qsizetype end = qMin(p.length, start + line.length);
        if (end < p.length) {
            // Keep the size of the first piece tried close to a real line.
            const qsizetype hint = m_breaker->charsPerLineHint();
            // A running average in which each line weighs one eighth: a hint of 40 and a line of
            // 48 give (280 + 48) / 8 = 41. A paragraph's last line is left out, as it may be
            // short.
            m_breaker->setCharsPerLineHint((hint * 7 + line.length) / 8);
        }
        if (sink) {
            sink(p.start + start, line);
        }
        p.lines[i].known = true;
        ++laid;
        lastEnd = end;
        if (end >= p.length) {
            p.lines.resize(i + 1);
            break;
        }
        // Fits the following lines to the real end. Say the next ones start at 80 and 120. An end
        // of 120 drops the line at 80 and keeps the other; an end of 85 turns the line at 80 into
        // an unknown one at 85; an end of 75 inserts an unknown line there, before 80.
        qsizetype j = i + 1;
        while (j < p.lines.size() && p.lines.at(j).start < end) {
            ++j;
        }
        if (j < p.lines.size() && p.lines.at(j).start == end) {
            p.lines.remove(i + 1, j - (i + 1));
            if (p.lines.at(i + 1).known) {
                break; // lined up with lines laid out before: they stay as they are
            }
        } else if (j > i + 1) {
            p.lines[i + 1] = Line{end, false};
            p.lines.remove(i + 2, j - (i + 2));
        } else {
            p.lines.insert(i + 1, Line{end, false});
        }
        ++i;
    }
    updateExact(p, p.exact);
    const bool moved = p.lines.size() != oldCount;
    if (moved) {
        linesChangedIn(paragraph);
    }
    addDamage(p.start + firstStart, p.start + lastEnd, moved);
    return laid;
}

void TextLineIndex::realize(const QString& text, qsizetype first, qsizetype last, const LineSink& sink) {
    ensureLineNumbers();
    qsizetype number = qMax<qsizetype>(0, first);
    while (number <= last && number < m_lineCount) {
        auto it = std::upper_bound(m_paragraphs.cbegin(), m_paragraphs.cend(), number,
                                   [](qsizetype n, const Paragraph& p) { return n < p.firstLine; });
        const qsizetype paragraph = (it - m_paragraphs.cbegin()) - 1;
        const Paragraph& p = m_paragraphs.at(paragraph);
        const qsizetype i = number - p.firstLine;
        if (p.lines.at(i).known) {
            ++number;
            continue;
        }
        const int laid = chain(text, paragraph, i, int(qMin<qsizetype>(last - number + 2, 4096)), sink);
        // chain() may have added or removed lines, so numbers are looked up afresh. Stepping on by
        // at least one line guarantees that the loop ends.
        ensureLineNumbers();
        number = m_paragraphs.at(paragraph).firstLine + i + qMax(1, laid);
    }
}

bool TextLineIndex::layoutStep(const QString& text, QDeadlineTimer deadline, const LineSink& sink) {
    while (m_firstDirty < m_paragraphs.size()) {
        const Paragraph& p = m_paragraphs.at(m_firstDirty);
        if (p.exact >= p.lines.size()) {
            ++m_firstDirty;
            continue;
        }
        chain(text, m_firstDirty, p.exact, 16, sink);
        // Checked only after a batch of up to 16 lines, so even a deadline that has already passed
        // makes some progress.
        if (deadline.hasExpired()) {
            break;
        }
    }
    return hasPendingWork();
}

// Also moves `m_firstDirty` past finished paragraphs, so repeated calls don't scan them again.
// Every paragraph before it is fully laid out.
bool TextLineIndex::hasPendingWork() const {
    while (m_firstDirty < m_paragraphs.size()) {
        const Paragraph& p = m_paragraphs.at(m_firstDirty);
        if (p.exact < p.lines.size()) {
            return true;
        }
        ++m_firstDirty;
    }
    return false;
}

// `exact` counts the known lines at the head of the paragraph; the line at that index is where
// layoutStep() goes on. Lines before `from` must not have changed.
void TextLineIndex::updateExact(Paragraph& p, qsizetype from) {
    qsizetype exact = qMin(p.exact, from);
    while (exact < p.lines.size() && p.lines.at(exact).known) {
        ++exact;
    }
    p.exact = exact;
}

void TextLineIndex::markDirty(qsizetype paragraph) {
    m_firstDirty = qMin(m_firstDirty, paragraph);
}

void TextLineIndex::linesChangedIn(qsizetype paragraph) {
    m_numberedParagraphs = qMin(m_numberedParagraphs, paragraph);
}

void TextLineIndex::ensureLineNumbers() const {
    if (m_numberedParagraphs >= m_paragraphs.size()) {
        return;
    }
    qsizetype next = 0;
    if (m_numberedParagraphs > 0) {
        const Paragraph& before = m_paragraphs.at(m_numberedParagraphs - 1);
        next = before.firstLine + before.lines.size();
    }
    auto& paragraphs = const_cast<QList<Paragraph>&>(m_paragraphs);
    for (qsizetype k = m_numberedParagraphs; k < paragraphs.size(); ++k) {
        paragraphs[k].firstLine = next;
        next += paragraphs.at(k).lines.size();
    }
    m_lineCount = next;
    m_numberedParagraphs = m_paragraphs.size();
}

qsizetype TextLineIndex::lineCount() const {
    ensureLineNumbers();
    return m_lineCount;
}

TextLineIndex::LineInfo TextLineIndex::line(qsizetype lineNumber) const {
    ensureLineNumbers();
    // Out-of-range numbers give the first or last line; there is always at least one.
    lineNumber = qBound<qsizetype>(0, lineNumber, m_lineCount - 1);
    auto it = std::upper_bound(m_paragraphs.cbegin(), m_paragraphs.cend(), lineNumber,
                               [](qsizetype n, const Paragraph& p) { return n < p.firstLine; });
    const qsizetype paragraph = (it - m_paragraphs.cbegin()) - 1;
    const Paragraph& p = m_paragraphs.at(paragraph);
    const qsizetype i = lineNumber - p.firstLine;
    LineInfo info;
    info.start = p.start + p.lines.at(i).start;
    info.length = p.lineEnd(i) - p.lines.at(i).start;
    info.paragraphStart = p.start;
    info.paragraphEnd = p.start + p.length;
    info.paragraph = paragraph;
    info.lastInParagraph = i + 1 == p.lines.size();
    info.known = p.lines.at(i).known;
    info.direction = p.direction;
    return info;
}

qsizetype TextLineIndex::lineForPosition(qsizetype position) const {
    ensureLineNumbers();
    const Paragraph& p = m_paragraphs.at(paragraphAt(position));
    return p.firstLine + lineIndexIn(p, position - p.start);
}

std::pair<qsizetype, qsizetype> TextLineIndex::paragraphBounds(qsizetype position) const {
    const Paragraph& p = m_paragraphs.at(paragraphAt(position));
    return {p.start, p.start + p.length};
}

Qt::LayoutDirection TextLineIndex::directionAt(qsizetype position) const {
    return m_paragraphs.at(paragraphAt(position)).direction;
}

void TextLineIndex::addDamage(qsizetype from, qsizetype to, bool moved) {
    if (m_damage.isEmpty()) {
        m_damage = Damage{from, to, moved};
        return;
    }
    // Kept as a single range: 10 to 20 and 50 to 60 become 10 to 60. Once `moved` is set, it stays
    // set until the damage is taken.
    m_damage.from = qMin(m_damage.from, from);
    m_damage.to = qMax(m_damage.to, to);
    m_damage.moved = m_damage.moved || moved;
}

TextLineIndex::Damage TextLineIndex::takeDamage() {
    return std::exchange(m_damage, Damage{});
}
