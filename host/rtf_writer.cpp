/*
 * Builds the document in one pass over the text's UTF-16 units, appending to a single byte array
 * between a fixed header and a closing brace. textToRtf() handles syntax characters, tabs and line
 * ends itself, copies printable ASCII and passes the rest to appendUnicode(), which asks
 * windows1252Byte() for the fallback.
 */
#include "host/rtf_writer.h"

namespace rtf {

namespace {

// The final space ends \fs24; without it, text starting with a digit would run into the font size.
// The outer brace opened here is closed at the end of textToRtf().
constexpr char kHeader[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                           "{\\fonttbl{\\f0\\fswiss\\fcharset0 Helvetica;}}"
                           "\\pard\\plain\\f0\\fs24 ";

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves the byte unused.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUnicode(QByteArray& out, char16_t unit) {
    // RTF numbers are signed 16-bit: code units above 32767 are written as negatives.
    const int value = unit > 0x7FFF ? int(unit) - 0x10000 : int(unit);
    out.append("\\u").append(QByteArray::number(value));
    // The one fallback character \uc1 announces: what a reader without \u shows.
    const unsigned char byte = windows1252Byte(unit);
    if (byte == 0) {
        out.append('?');
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out.append("\\'").append(kHex[byte >> 4]).append(kHex[byte & 0xF]);
}

} // namespace

// U+2019 sits at index 18 of the table, so the result is 0x80 + 18 = 0x92. The test for 0 keeps a
// NUL unit from matching an unused slot.
unsigned char windows1252Byte(char16_t unit) {
    if (unit >= 0xA0 && unit <= 0xFF) {
        return static_cast<unsigned char>(unit); // the Latin-1 half is the same
    }
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] != 0 && kWindows1252High[i] == unit) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return 0;
}

QByteArray textToRtf(const QString& text) {
    QByteArray out;
    out.reserve(qsizetype(sizeof(kHeader)) + text.size() + text.size() / 4 + 8);
    out.append(kHeader);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        switch (unit) {
        case u'\\':
        case u'{':
        case u'}':
            out.append('\\').append(char(unit));
            break;
        case u'\t':
            // The space ends the control word, so letters that follow are not read as part of its
            // name.
            out.append("\\tab ");
            break;
        case u'\r':
            // Skipping the "\n" of a "\r\n" pair keeps it from producing a second, empty
            // paragraph.
            if (i + 1 < size && text.at(i + 1) == QLatin1Char('\n')) {
                ++i;
            }
            out.append("\\par\n");
            break;
        case u'\n':
            out.append("\\par\n");
            break;
        default:
            if (unit >= 0x20 && unit < 0x7F) {
                out.append(char(unit));
            } else {
                appendUnicode(out, unit);
            }
            break;
        }
    }
    out.append('}');
    return out;
}

} // namespace rtf
