#pragma once

#include <QFont>

// How far the glyphs of a font can be drawn outside the line box they belong
// to, in whole pixels. Accents over capitals (Ö, Ü, Å) and some descenders
// reach beyond the ascent and descent a line's height is made of, into the
// margin or the neighbouring lines: whatever repaints a line must repaint this
// much around it, or their pixels stay behind when the line changes.
struct InkOverhang {
    int above = 0;
    int below = 0;
};

// For the fonts `font` draws with (each of its families), against a line box
// whose baseline lies `ascent` below its top and which is `lineHeight` high.
// Taken from each font's bounding box of all its glyphs, plus a pixel that
// hinting may round an outline out by.
InkOverhang inkOverhang(const QFont& font, qreal ascent, int lineHeight);
