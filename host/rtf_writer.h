#pragma once

#include <QByteArray>
#include <QString>

// Turns plain text into an RTF 1.x document, written by hand so that the host
// needs no word-processing library. The output is 7-bit ASCII: "\", "{" and "}"
// are escaped, every other character outside printable ASCII is a \uN? escape
// of its UTF-16 code unit (characters beyond the BMP as their surrogate pair),
// so no text can change the document's structure.
namespace rtf {

// One paragraph per line of `text` (lines end at "\n", "\r\n" or "\r"), tabs
// as \tab, in a default font of 12 pt.
QByteArray textToRtf(const QString& text);

} // namespace rtf
