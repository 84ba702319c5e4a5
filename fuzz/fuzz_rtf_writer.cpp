// The host's RTF writer on arbitrary UTF-16 text (lone surrogates included):
// the document stays 7-bit, balanced, one group deep for the text, and a small
// reader of the RTF it writes gets the text back (line ends as "\n"), each \u
// followed by the character's Windows-1252 byte as the code page itself has it
// (ICU's table through QStringDecoder), or "?" where it has none.

#include "host/rtf_writer.h"

#include <QHash>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Windows-1252 byte by character, for the bytes above ASCII that stand for a printable character.
const QHash<char16_t, uchar>& windows1252() {
    static const QHash<char16_t, uchar> table = [] {
        QHash<char16_t, uchar> bytes;
        QStringDecoder decoder("windows-1252");
        if (!decoder.isValid()) {
            std::abort();
        }
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const QString decoded = decoder.decode(QByteArray(1, char(byte)));
            if (decoded.size() == 1 && !(decoded[0].unicode() >= 0x80 && decoded[0].unicode() < 0xA0)) {
                bytes.insert(decoded[0].unicode(), uchar(byte));
            }
        }
        return bytes;
    }();
    return table;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    std::abort(); // the writer writes lower-case hexadecimal only
}

// Reads the body that follows the header: escaped characters, \uN with its
// fallback, \par, \tab.
QString readBack(const QByteArray& rtf) {
    const qsizetype start = rtf.indexOf("\\fs24 ");
    if (start < 0 || !rtf.endsWith('}')) {
        std::abort();
    }
    QString text;
    qsizetype i = start + 6;
    const qsizetype end = rtf.size() - 1;
    while (i < end) {
        const char c = rtf[i];
        if (c == '{' || c == '}') {
            std::abort(); // an unescaped brace inside the text
        }
        if (c != '\\') {
            if (c == '\n') {
                ++i;
                continue; // a line break in the source is not text
            }
            text += QLatin1Char(c);
            ++i;
            continue;
        }
        const char next = rtf[i + 1];
        if (next == '\\' || next == '{' || next == '}') {
            text += QLatin1Char(next);
            i += 2;
        } else if (rtf.mid(i, 4) == "\\par") {
            text += QLatin1Char('\n');
            i += 4;
        } else if (rtf.mid(i, 5) == "\\tab ") {
            text += QLatin1Char('\t');
            i += 5;
        } else if (next == 'u') {
            qsizetype j = i + 2;
            while (rtf[j] == '-' || (rtf[j] >= '0' && rtf[j] <= '9')) {
                ++j;
            }
            const int value = rtf.mid(i + 2, j - i - 2).toInt();
            if (value < -32768 || value > 32767) {
                std::abort();
            }
            const char16_t unit = char16_t(value < 0 ? value + 0x10000 : value);
            const auto byte = windows1252().constFind(unit);
            if (byte == windows1252().constEnd()) {
                if (rtf[j] != '?') {
                    std::abort();
                }
                i = j + 1;
            } else {
                if (rtf.mid(j, 2) != "\\'" || hexDigit(rtf[j + 2]) * 16 + hexDigit(rtf[j + 3]) != *byte) {
                    std::abort();
                }
                i = j + 4;
            }
            text += QChar(unit);
        } else {
            std::abort(); // a control word the writer never makes
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t k = 0; k + 1 < size; k += 2) {
        text[qsizetype(k / 2)] = QChar(char16_t(data[k] | (data[k + 1] << 8)));
    }
    const QByteArray rtf = rtf::textToRtf(text);
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (uchar(c) >= 0x80) {
            std::abort();
        }
        if (c == '\\') {
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth < 0) {
            std::abort();
        }
    }
    if (depth != 0) {
        std::abort();
    }
    QString expected = text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (readBack(rtf) != expected) {
        std::abort();
    }
    return 0;
}
