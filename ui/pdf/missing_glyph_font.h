#pragma once

#include "ui/base/app_export.h"

#include <QByteArray>
#include <QString>

// A TrueType font of hollow boxes, one glyph of its own for each code point of
// the Private Use Area U+E000..U+F8FF, made in memory.
//
// It stands in for characters that no font can draw, neither a bundled one
// nor one of the system's: the export draws each such character as a box of
// this font, one slot per distinct character, and afterwards gives the slot's
// glyph the character's text in the document (PdfTextLayer). A slot of its own
// per character is what lets every box read back as the character it stands
// for: one shared missing-glyph box would read as one character only.
//
// A document with more such characters than one font has slots takes a
// second font of boxes (index 1), and so on: each is a font of its own name
// with the same slots, so no character is ever left without a box.
class APP_EXPORT MissingGlyphFont {
public:
    static constexpr char16_t kFirstSlot = 0xE000;
    static constexpr int kSlots = 0xF900 - 0xE000;

    // The family name the font of boxes number `index` registers under and the PostScript name
    // PDF writers give it: "Quillhub Missing Glyph" and "QuillhubMissingGlyph" for the first,
    // then with the font's number (2, 3, ...) after them.
    static QString familyName(int index = 0);
    static QByteArray postScriptName(int index = 0);

    // The font file. Any thread.
    static QByteArray build(int index = 0);
};
