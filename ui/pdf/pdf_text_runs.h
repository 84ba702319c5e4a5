#pragma once

#include "ui/base/app_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <limits>
#include <optional>
#include <vector>

// Qt's PDF writer places every glyph with its own `dx dy Td <code> Tj`, which
// makes a page of prose some 90 kB of content before compression. These
// functions write each run of such glyphs on one baseline in one font as a
// single `[(codes) adjustment (codes) …] TJ` (the codes' bytes in a literal
// string, half the size of hex), the adjustments computed from the widths the
// fonts' /W will hold, so that every glyph lands where Qt put it (each from the
// glyph's absolute position, so rounding never adds up along a line).
//
// A page is read once (scan), which also counts how far Qt moved the pen after
// each glyph. Qt places glyphs at their design advances while /W holds them
// rounded, so /W is given the moves Qt makes: settled page by page
// (decideWidths), so that a page can be written as soon as it is read, or from
// the counts of all pages together (addVotes, widthsAsDrawn). Then in the
// written page (write) mostly kerning needs an adjustment.
namespace PdfTextRuns {

// The pen moves seen after one glyph: a running majority vote, so that it costs the same for every glyph.
struct Vote {
    qint64 width = 0; // millionths of a thousandth of an em
    qint64 count = 0;
    qint64 seen = 0; // moves after the glyph, whatever they were
};
// By font, then glyph code.
using Votes = std::vector<std::vector<Vote>>;

// A glyph Qt placed.
struct Glyph {
    qint64 x = 0; // in 10^-9 units of text space, from where the text block started
    quint16 code = 0;
};

// One piece of a page as read: text to copy, or a run of glyphs.
struct Item {
    enum class Kind : quint8 {
        Copy,  // the content's bytes [begin, end) as they are
        Reset, // the same, and text positions start again at 0 0 (BT, Tm)
        Move,  // a Td on its own, to (x, y) from where the text block started
        Run,   // glyphs [begin, end) on one baseline y in one font and size
    };
    Kind kind = Kind::Copy;
    qint16 font = -1;
    qint32 begin = 0;
    qint32 end = 0;
    qint64 x = 0;
    qint64 y = 0;
    qint64 size = 0; // in 10^-9 units
};

struct Page {
    QByteArray content;
    std::vector<Item> items;
    std::vector<Glyph> glyphs;
    QList<QByteArray> fonts; // the resource names of the fonts, by the index the items use
    Votes votes;             // by that index
};

// The page read; nothing when the content uses text state or operators this pass does not
// follow (character or word spacing, scaling, leading, TJ, ', ", T*, inline images) or is not
// well-formed. Which fonts the names stand for is the caller's to say: a page can be read
// before its fonts are written.
APP_EXPORT std::optional<Page> scan(QByteArray content);

// Adds one page's votes for a font to the document's.
APP_EXPORT void addVotes(std::vector<Vote>* total, const std::vector<Vote>& page);

// Each font's glyph widths as a reader takes them, in millionths of a thousandth of an em.
struct Widths {
    static constexpr qint64 kUnset = std::numeric_limits<qint64>::min();
    qint64 fallback = 1000 * 1'000'000;
    std::vector<qint64> byCode; // kUnset: the fallback
    qint64 of(int code) const {
        const qint64 width = code >= 0 && size_t(code) < byCode.size() ? byCode[size_t(code)] : kUnset;
        return width != kUnset ? width : fallback;
    }
};

// The widths with each glyph's width replaced by the pen move the votes agree on, where that
// is a positive width other than the one it has. Whether anything changed in `*changed`.
APP_EXPORT Widths widthsAsDrawn(const Widths& widths, const std::vector<Vote>& votes, bool* changed);

// Widths settled page by page, so that each page can be written as soon as it is read: for each
// glyph the page moves the pen after and `decided` (by the page's font names) has no width for
// yet, the move the page makes most often after it. Glyphs no page moves after keep the width
// the font has. False, and nothing settled, when such a move is no width (nothing or less).
APP_EXPORT bool decideWidths(QHash<QByteArray, Widths>* decided, const Page& page);
// The settled widths for the page's fonts, by its index.
APP_EXPORT QList<Widths> widthsOf(const QHash<QByteArray, Widths>& decided, const Page& page);

// The page with each run of glyphs as one TJ array, for its fonts (by the page's index) of these
// widths; empty
// when an adjustment would be out of all proportion.
APP_EXPORT QByteArray write(const Page& page, const QList<Widths>& widths);

} // namespace PdfTextRuns
