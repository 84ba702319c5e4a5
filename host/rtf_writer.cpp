#include "host/rtf_writer.h"

namespace rtf {

namespace {

constexpr char kHeader[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                           "{\\fonttbl{\\f0\\fswiss\\fcharset0 Helvetica;}}"
                           "\\pard\\plain\\f0\\fs24 ";

void appendUnicode(QByteArray& out, char16_t unit) {
    // RTF numbers are signed 16-bit: code units above 32767 are written as negatives.
    const int value = unit > 0x7FFF ? int(unit) - 0x10000 : int(unit);
    out.append("\\u").append(QByteArray::number(value)).append('?');
}

} // namespace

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
            out.append("\\tab ");
            break;
        case u'\r':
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
