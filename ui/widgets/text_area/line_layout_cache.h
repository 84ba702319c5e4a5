#pragma once

#include "ui/base/app_export.h"
#include "ui/provider/text_controller.h"
#include "ui/widgets/text_area/ink_overhang.h"
#include "ui/widgets/text_area/line_breaker.h"
#include "ui/widgets/text_area/text_line_index.h"

#include <unordered_map>

#include <memory>
#include <optional>

// The shaped layouts of the lines lately drawn, so that painting the viewport
// again (a caret blink, a scroll by a line, a keystroke) shapes only lines
// that changed. Keyed by a line's start offset; an entry is used only while
// the index still gives its line the same length, and an edit drops the
// entries whose text it touched and moves the ones after it.
class APP_EXPORT LineLayoutCache {
public:
    explicit LineLayoutCache(const LineBreaker* breaker);
    ~LineLayoutCache();

    // The layout that draws `line`, made now when there is none.
    QTextLayout* layout(const QString& text, const TextLineIndex::LineInfo& line);
    // How far that layout draws out of a box with its baseline `ascent` below the
    // box's top and `lineHeight` high (see lineInk()), measured once per layout.
    LineInk ink(const QString& text, const TextLineIndex::LineInfo& line, qreal ascent, int lineHeight);
    // Keeps a layout the index made while laying out.
    void store(qsizetype start, LineBreaker::Line& line);
    void applyChange(const TextChange& change);
    void clear();
    // Entries kept at most; the oldest half goes when it is exceeded.
    void setCapacity(qsizetype capacity) { m_capacity = qMax<qsizetype>(16, capacity); }
    qsizetype size() const { return qsizetype(m_entries.size()); }

private:
    struct Entry {
        std::unique_ptr<QTextLayout> layout;
        qsizetype length = 0;
        qsizetype pieceEnd = 0; // end of the text the layout was made from
        quint64 lastUse = 0;
        // The ink measured for the box it was measured for.
        std::optional<LineInk> ink;
        qreal inkAscent = 0;
        int inkLineHeight = 0;
    };
    void insert(qsizetype start, Entry entry);

    const LineBreaker* m_breaker;
    std::unordered_map<qsizetype, Entry> m_entries;
    qsizetype m_capacity = 256;
    quint64 m_clock = 0;
};
