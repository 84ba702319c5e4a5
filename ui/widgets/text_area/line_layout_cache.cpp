/*
 * Hands out one shaped layout per visual line, from the map while the line's start and length
 * still match, otherwise freshly made by the breaker. Layouts come in on demand through layout()
 * or ahead of need through store(), and both end in insert(), which stamps the entry and trims the
 * map. After an edit, applyChange() has to run before the next lookup, because keys and pieceEnd
 * are offsets into the text.
 */
#include "ui/widgets/text_area/line_layout_cache.h"

#include <QTextLayout>

#include <algorithm>
#include <vector>

LineLayoutCache::LineLayoutCache(const LineBreaker* breaker)
    : m_breaker(breaker) {}

LineLayoutCache::~LineLayoutCache() = default;

QTextLayout* LineLayoutCache::layout(const QString& text, const TextLineIndex::LineInfo& line) {
    auto it = m_entries.find(line.start);
    if (it != m_entries.end() && it->second.length == line.length) {
        it->second.lastUse = ++m_clock;
        return it->second.layout.get();
    }
    Entry entry;
    entry.length = line.length;
    if (line.known) {
        LineBreaker::Line made =
            m_breaker->layoutLine(text, line.start, line.paragraphEnd, line.direction, true);
        if (made.length == line.length || (line.length == 0 && made.layout)) {
            entry.layout = std::move(made.layout);
        }
    }
    if (!entry.layout) {
        // An estimated line, or one whose extent cannot be reproduced: show exactly its characters.
        entry.layout = m_breaker->exactLayout(text, line.start, line.length, line.direction);
    }
    entry.pieceEnd = line.start + entry.layout->text().size();
    // Taken before the entry is moved: the layout itself stays where it is on the heap, so the
    // pointer outlives the move.
    QTextLayout* result = entry.layout.get();
    insert(line.start, std::move(entry));
    return result;
}

LineInk LineLayoutCache::ink(const QString& text, const TextLineIndex::LineInfo& line, qreal ascent,
                             int lineHeight) {
    QTextLayout* made = layout(text, line);
    Entry& entry = m_entries.at(line.start); // the entry just used, never the one dropped
    if (!entry.ink || entry.inkAscent != ascent || entry.inkLineHeight != lineHeight) {
        entry.ink = lineInk(made->lineAt(0), ascent, lineHeight);
        entry.inkAscent = ascent;
        entry.inkLineHeight = lineHeight;
    }
    return *entry.ink;
}

void LineLayoutCache::store(qsizetype start, LineBreaker::Line& line) {
    if (!line.layout) {
        return;
    }
    Entry entry;
    entry.length = line.length;
    entry.pieceEnd = start + line.layout->text().size();
    entry.layout = std::move(line.layout);
    insert(start, std::move(entry));
}

void LineLayoutCache::insert(qsizetype start, Entry entry) {
    entry.lastUse = ++m_clock;
    m_entries.insert_or_assign(start, std::move(entry));
    if (qsizetype(m_entries.size()) <= m_capacity) {
        return;
    }
    std::vector<quint64> uses;
    uses.reserve(m_entries.size());
    for (const auto& [key, e] : m_entries) {
        uses.push_back(e.lastUse);
    }
    auto middle = uses.begin() + std::ptrdiff_t(uses.size() / 2);
    std::nth_element(uses.begin(), middle, uses.end());
    // Stamps are unique, so 257 entries at a capacity of 256 put the cut at index 128: 128 entries
    // go and 129 stay. The entry just added has the highest stamp and survives.
    const quint64 cut = *middle;
    std::erase_if(m_entries, [cut](const auto& item) { return item.second.lastUse < cut; });
}

void LineLayoutCache::applyChange(const TextChange& change) {
    if (m_entries.empty()) {
        return;
    }
    const qsizetype oldEnd = change.start + change.removed;
    const qsizetype delta = change.inserted - change.removed;
    std::unordered_map<qsizetype, Entry> kept;
    kept.reserve(m_entries.size());
    for (auto& [start, entry] : m_entries) {
        // A piece that ends exactly at the change is dropped too, since the new text may join the
        // context its line was broken with.
        if (entry.pieceEnd < change.start) {
            kept.emplace(start, std::move(entry));
        } else if (start >= oldEnd && (start > change.start || change.removed == 0)) {
            // Its text is untouched, only further on now.
            entry.pieceEnd += delta;
            // Inserting 3 units at 10 moves the entry of a line starting at 10 to 13.
            kept.emplace(start + delta, std::move(entry));
        }
    }
    m_entries = std::move(kept);
}

void LineLayoutCache::clear() {
    m_entries.clear();
}
