#pragma once

#include "ui/base/app_export.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Mends the text layer of a PDF that Qt's writer made: a font's ToUnicode map
// says which text each glyph stands for, and Qt can only write one BMP code
// point per glyph. For the font named `postScriptName`, each glyph whose
// ToUnicode entry is a key of `textByCode` is given that text instead (any
// characters, those beyond the BMP as surrogate pairs). The document is not
// rewritten: the new maps follow it as an incremental update, the way PDF
// editors save, so every other byte stays where Qt put it.
//
// Understands what Qt writes: one cross-reference table, Type0 fonts with a
// ToUnicode stream of bfrange entries. Returns the document unchanged when it
// holds no such font; an empty result when the document is not one it can read.
namespace PdfTextLayer {

APP_EXPORT QByteArray withText(const QByteArray& pdf, const QByteArray& postScriptName,
                               const QHash<char16_t, QString>& textByCode);

} // namespace PdfTextLayer
