#pragma once

#include <QFont>

class QTextLine;

// How far what is drawn for a line reaches outside the line box it belongs to,
// in whole pixel rows. Accents over capitals (Ö, Ü, Å), some descenders and
// stacked marks reach beyond the ascent and descent a line's height is made
// of, into the margin or the neighbouring lines: whatever repaints a line must
// repaint this much around it, or their pixels stay behind when the line
// changes.
struct InkOverhang {
    int above = 0;
    int below = 0;

    bool isNone() const { return above == 0 && below == 0; }
    InkOverhang united(InkOverhang other) const {
        return {qMax(above, other.above), qMax(below, other.below)};
    }
    friend bool operator==(InkOverhang, InkOverhang) = default;
};

// The most any text in `font`'s first family can reach out, against a line box
// whose baseline lies `ascent` below its top and which is `lineHeight` high.
// Taken from the font's bounding box of all its glyphs, plus a pixel that
// hinting may round an outline out by. A fallback family's own reach comes
// with the first line it draws (LineInk::fonts).
InkOverhang inkOverhang(const QFont& font, qreal ascent, int lineHeight);

// What drawing a line reaches out of its box.
struct LineInk {
    // Its glyphs, from whichever font (fallbacks too) draws each, on the rows
    // the rasterizer puts them (each glyph's baseline on the nearest row).
    InkOverhang glyphs;
    // Its own height, which a selection, a highlighted word and the caret fill:
    // taller than the box where a fallback font's line is taller.
    InkOverhang height;
    // The most the fonts that drew it can reach (as inkOverhang() gives for one).
    InkOverhang fonts;
};

// For `line` drawn into a box whose top is on a whole pixel row, with its
// baseline `ascent` below that top, the box `lineHeight` high.
LineInk lineInk(const QTextLine& line, qreal ascent, int lineHeight);
