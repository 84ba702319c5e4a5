#pragma once

#include "ui/base/app_export.h"

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <memory>

// Finds where one visual line of a paragraph ends, by laying out a piece of
// text that starts at the line and is a little longer than one line: never the
// whole paragraph, so its cost does not grow with the paragraph. The same
// procedure serves the line index (where lines break) and painting (the
// layout that is drawn), so what is drawn always has the extent the index
// recorded.
class APP_EXPORT LineBreaker {
public:
    struct Line {
        std::unique_ptr<QTextLayout> layout; // one line, created; the text runs on a little past it
        qsizetype length = 0;                // code units of the paragraph the line holds
    };

    // Context past the end of a line that must be part of the piece so that the
    // line breaks and shapes as it would inside the whole paragraph.
    static constexpr qsizetype kContext = 32;

    void setFont(const QFont& font);
    QFont font() const { return m_font; }
    // The width lines wrap to, in device-independent pixels.
    void setWidth(qreal width) { m_width = width; }
    qreal width() const { return m_width; }
    // An estimate of the code units per line, used to size the first piece tried.
    void setCharsPerLineHint(qsizetype hint) { m_hint = qMax<qsizetype>(1, hint); }
    qsizetype charsPerLineHint() const { return m_hint; }

    // Lays out the line that starts at `start` in the paragraph that ends at
    // `paragraphEnd` (offsets into `text`). `keepLayout` keeps the shaped layout
    // for drawing; without it only the length is wanted.
    Line layoutLine(const QString& text, qsizetype start, qsizetype paragraphEnd,
                    Qt::LayoutDirection direction, bool keepLayout) const;

    // A layout that shows exactly `length` code units from `start` on one line,
    // whatever their width: what is drawn when a line's recorded extent cannot
    // be reproduced (it never loses or repeats a character).
    std::unique_ptr<QTextLayout> exactLayout(const QString& text, qsizetype start, qsizetype length,
                                             Qt::LayoutDirection direction) const;

    QTextOption textOption(Qt::LayoutDirection direction) const;

private:
    QFont m_font;
    qreal m_width = 100;
    qsizetype m_hint = 80;
};
