#pragma once

#include "ui/base/app_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Mends the text layer of a PDF that Qt's writer made. A font's ToUnicode map
// says which text each glyph (CID) stands for, and Qt writes for each glyph
// the lowest BMP code point that the font's character map gives it, or
// nothing. So a ligature reads back as its presentation form (U+FB01 for
// "fi"), an Arabic letter in context as an Arabic presentation form, a glyph
// only substitutions reach (a Devanagari conjunct) and every glyph of a
// character beyond the BMP (an emoji) not at all.
//
// GlyphText works out from a font's own tables what each of its glyphs stands
// for: its character, or, for a glyph the font's substitutions (GSUB) make
// from others, the text of those others (f + i for the "fi" ligature, क + ् + ष
// for the conjunct क्ष). withText then gives each font of the document, whose
// CIDs the export knows (the glyphs in the order they were first drawn), a
// ToUnicode map of that text, with entries of several code units where a glyph
// stands for several characters. The document is not rewritten: the new maps
// follow it as an incremental update, the way PDF editors save, so every other
// byte stays where Qt put it.
//
// Understands what Qt writes: one cross-reference table, Type0 fonts with a
// ToUnicode stream of bfrange and bfchar entries. A font is only given a new
// map when the map Qt wrote agrees with the CIDs the caller gives it, entry for
// entry: when it does not, that font keeps Qt's map.
namespace PdfTextLayer {

// The code points of a font's character map ('cmap' table) and their glyphs, in code point
// order: its best Unicode subtable (format 12 before format 4). Empty when it has none; nothing
// when the table is damaged.
APP_EXPORT std::optional<std::vector<std::pair<char32_t, quint16>>> characterMap(QByteArrayView cmap);

class APP_EXPORT GlyphText {
public:
    GlyphText() = default;

    // From a font's 'cmap', 'GSUB' and 'maxp' tables (as QRawFont::fontTable gives them). A
    // damaged or missing GSUB only means that no glyph gets text from substitutions.
    static GlyphText read(QByteArrayView cmap, QByteArrayView gsub, QByteArrayView maxp);

    int glyphCount() const { return int(m_qt.size()); }
    // What `glyph` stands for: its character; for a glyph the character map gives only a
    // ligature or a contextual presentation form, or that substitutions alone make, the
    // characters of the glyphs it is made from. Empty when nothing says.
    QString text(quint32 glyph) const;
    // What Qt's PDF writer gives the glyph in the ToUnicode map: the lowest BMP code point the
    // character map gives it, or 0.
    char16_t qtCharacter(quint32 glyph) const;

private:
    std::vector<char16_t> m_qt;
    std::vector<QString> m_text;
};

// One font of the document as the export drew it.
struct FontText {
    QByteArray postScriptName;
    // By CID: what Qt's writer gave each glyph (GlyphText::qtCharacter; 0 for none) and the
    // text it stands for. CID 0 is .notdef.
    QList<char16_t> qtCharacters;
    QList<QString> text;
};

// The document with the ToUnicode map of each font of `fonts` that needs it written anew:
// the document itself when none does; empty when it is not a document this can read.
APP_EXPORT QByteArray withText(const QByteArray& pdf, const QList<FontText>& fonts);

} // namespace PdfTextLayer
