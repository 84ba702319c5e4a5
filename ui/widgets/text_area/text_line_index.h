#pragma once

#include "ui/base/app_export.h"
#include "ui/provider/text_controller.h"
#include "ui/widgets/text_area/line_breaker.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <functional>

// Where a plain text breaks into visual lines at one width, kept up to date
// edit by edit without ever laying out a whole paragraph.
//
// The text is split into paragraphs at "\n"; each paragraph keeps the start
// offsets of its lines. A line is "known" when its extent is what LineBreaker
// gives from its start with the current text and width. Known lines at the
// start of a paragraph are exact; a known line further on was laid out from a
// start that is not confirmed yet (it stays valid when the lines before it
// are laid out again and end exactly where it starts). Lines that are not
// known are estimates: evenly sized pieces (or the old lines around an edit),
// so the line count, and with it the scroll range, is close to the truth
// before everything is laid out.
//
// An edit marks the line it starts in (and the line before when that one might
// now take a word of it) as unknown and shifts the lines after it, which stay
// known: laying out again from there stops as soon as a line ends where a known
// line starts. Whatever is left unknown is laid out in slices by the owner.
class APP_EXPORT TextLineIndex {
public:
    struct LineInfo {
        qsizetype start = 0;          // absolute offset of the line's first code unit
        qsizetype length = 0;         // code units, without the paragraph's "\n"
        qsizetype paragraphStart = 0; // absolute
        qsizetype paragraphEnd = 0;   // absolute, the offset of its "\n" or the text's end
        qsizetype paragraph = 0;
        bool lastInParagraph = true;
        bool known = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    };

    // What a change did to the lines, in text offsets of the text as it is now:
    // the lines from `from` to `to` were laid out anew; `moved` means the
    // number of lines changed there, so everything below moved as well.
    struct Damage {
        qsizetype from = -1;
        qsizetype to = -1;
        bool moved = false;
        bool isEmpty() const { return from < 0; }
    };

    // Receives each line laid out with its shaped layout (the owner may keep it for drawing).
    using LineSink = std::function<void(qsizetype start, LineBreaker::Line& line)>;

    explicit TextLineIndex(LineBreaker* breaker);

    // Forgets every line: the text was replaced, or the width or font changed.
    void reset(const QString& text);
    // Adapts the lines to an edit already made in `text`. Lays out nothing.
    void applyChange(const QString& text, const TextChange& change);
    // Lays out again around the last edit, up to `maxLines` lines, stopping
    // early when the lines line up with the old ones again.
    void relayoutAfterChange(const QString& text, int maxLines, const LineSink& sink);
    // Makes the lines from `first` to `last` (line numbers) known.
    void realize(const QString& text, qsizetype first, qsizetype last, const LineSink& sink);
    // Lays out unknown lines in text order until `deadline`; returns whether work is left.
    bool layoutStep(const QString& text, QDeadlineTimer deadline, const LineSink& sink);
    bool hasPendingWork() const;

    qsizetype lineCount() const;
    LineInfo line(qsizetype lineNumber) const;
    // The line that shows the caret at `position`: at a soft line break that is
    // the line that starts there.
    qsizetype lineForPosition(qsizetype position) const;
    qsizetype paragraphCount() const { return m_paragraphs.size(); }
    // The absolute start and end of the paragraph that holds `position`.
    std::pair<qsizetype, qsizetype> paragraphBounds(qsizetype position) const;
    Qt::LayoutDirection directionAt(qsizetype position) const;

    Damage takeDamage();

private:
    struct Line {
        qsizetype start = 0; // relative to the paragraph
        bool known = false;
    };
    struct Paragraph {
        qsizetype start = 0;
        qsizetype length = 0;
        qsizetype firstLine = 0;
        QList<Line> lines;
        qsizetype exact = 0; // lines[0, exact) are known from the paragraph's start on
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qsizetype firstStrong = -1; // relative offset of the character that decides the direction
        qsizetype lineEnd(qsizetype i) const { return i + 1 < lines.size() ? lines[i + 1].start : length; }
    };

    qsizetype paragraphAt(qsizetype position) const;
    static qsizetype lineIndexIn(const Paragraph& p, qsizetype relative);
    void ensureLineNumbers() const;
    void linesChangedIn(qsizetype paragraph);
    void updateExact(Paragraph& p, qsizetype from);
    void markDirty(qsizetype paragraph);
    void addDamage(qsizetype from, qsizetype to, bool moved);

    // Lays out unknown lines of one paragraph from line `i`; returns the number laid out.
    int chain(const QString& text, qsizetype paragraph, qsizetype i, int maxLines, const LineSink& sink);
    // Estimated lines for [from, to) of a paragraph (relative offsets), appended to `out`.
    void appendEstimate(const QString& text, const Paragraph& p, qsizetype from, qsizetype to,
                        QList<Line>& out) const;
    // Splits an unknown line that is much longer than a line into estimated pieces.
    void splitLongUnknown(const QString& text, Paragraph& p, qsizetype i) const;
    // Index of the line to lay out again from when the paragraph changes at `relative`.
    // `i` is the line that holds `relative`.
    qsizetype relayoutStart(const QString& text, const Paragraph& p, qsizetype relative, qsizetype i) const;
    void resolveDirection(const QString& text, Paragraph& p) const;
    Paragraph makeParagraph(const QString& text, qsizetype start, qsizetype length) const;

    LineBreaker* m_breaker;
    QList<Paragraph> m_paragraphs;
    mutable qsizetype m_numberedParagraphs = 0; // paragraphs whose firstLine is up to date
    mutable qsizetype m_lineCount = 0;
    mutable qsizetype m_firstDirty = 0; // no paragraph before it has unknown lines
    qsizetype m_syncParagraph = -1;
    qsizetype m_syncLine = 0;
    Damage m_damage;
};
