#pragma once

#include <QByteArray>
#include <QString>

// Turns plain text into an RTF 1.x document, written by hand so that the host
// needs no word-processing library. The output is 7-bit ASCII: "\", "{" and "}"
// are escaped, every other character outside printable ASCII is a \uN escape of
// its UTF-16 code unit (characters beyond the BMP as their surrogate pair), so
// no text can change the document's structure. Each \uN carries one fallback
// character (\uc1) for readers that do not know \u: the character's Windows-1252
// byte where that code page has it (\u252\'fc for ü), as word processors write
// it, and "?" only where it has none.
namespace rtf {

// One paragraph per line of `text` (lines end at "\n", "\r\n" or "\r"), tabs
// as \tab, in a default font of 12 pt.
QByteArray textToRtf(const QString& text);

// The Windows-1252 byte of a UTF-16 code unit outside ASCII, or 0 where the code
// page has no such character (C1 controls, surrogates, everything beyond it).
unsigned char windows1252Byte(char16_t unit);

} // namespace rtf
