#pragma once

#include "ui/base/app_export.h"

#include <QByteArray>
#include <QString>

// A TrueType font of hollow boxes, one glyph of its own for each code point of
// the Private Use Area U+E000..U+F8FF, made in memory.
//
// It stands in for characters the PDF export cannot put into the text layer
// itself: characters no font has, and characters beyond the BMP (Qt's PDF
// writer looks each glyph's character up among BMP code points only, so a glyph
// drawn for U+1F600 gets no entry in the document's ToUnicode map and never
// extracts). The export draws each such character as a box of this font, one
// slot per distinct character, and afterwards maps the slot back to the
// character in the document (PdfTextLayer). A slot of its own per character is
// what lets every box read back as the character it stands for: one shared
// missing-glyph box would read as one character only.
class APP_EXPORT MissingGlyphFont {
public:
    static constexpr char16_t kFirstSlot = 0xE000;
    static constexpr int kSlots = 0xF900 - 0xE000;

    // The family name it registers under and the PostScript name PDF writers give it.
    static QString familyName();
    static QByteArray postScriptName();

    // The font file. Any thread.
    static QByteArray build();
};
