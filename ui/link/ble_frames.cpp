#include "ui/link/ble_frames.h"

#include <array>
#include <string_view>

namespace BleFrames {

namespace {

// Writes the decimal text of `chunk` into `out` and returns its length. `out`
// holds 2 + 5 * n bytes at most: "[", "255, " per byte, "]".
qsizetype writeDecimalText(QByteArrayView chunk, char* out) {
    char* p = out;
    *p++ = '[';
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        if (i > 0) {
            *p++ = ',';
            *p++ = ' ';
        }
        const unsigned value = static_cast<unsigned char>(chunk[i]);
        if (value >= 100) {
            *p++ = static_cast<char>('0' + value / 100);
        }
        if (value >= 10) {
            *p++ = static_cast<char>('0' + value / 10 % 10);
        }
        *p++ = static_cast<char>('0' + value % 10);
    }
    *p++ = ']';
    return p - out;
}

qsizetype decimalTextCapacity(qsizetype bytes) {
    return 2 + 5 * bytes;
}

} // namespace

QByteArray decimalText(QByteArrayView chunk) {
    QByteArray text(decimalTextCapacity(chunk.size()), Qt::Uninitialized);
    text.truncate(writeDecimalText(chunk, text.data()));
    return text;
}

bool containsMarker(QByteArrayView chunk, QByteArrayView markerText) {
    // Notifications are small (20 bytes): their text fits on the stack.
    constexpr qsizetype kSmall = 64;
    if (chunk.size() <= kSmall) {
        std::array<char, 2 + 5 * kSmall> buffer;
        const qsizetype length = writeDecimalText(chunk, buffer.data());
        return std::string_view(buffer.data(), static_cast<size_t>(length))
                   .find(std::string_view(markerText.data(), static_cast<size_t>(markerText.size()))) !=
               std::string_view::npos;
    }
    return decimalText(chunk).contains(markerText);
}

QString decodeText(QByteArrayView bytes) {
    // Qt's own decoder drops a leading byte-order mark and gives one U+FFFD per
    // byte of a broken sequence. The pen's text keeps every character it sent,
    // and a broken sequence reads as one U+FFFD per maximal ill-formed subpart,
    // as Unicode recommends and browsers do.
    constexpr char16_t kReplacement = 0xFFFD;
    QString out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned lead = data[i];
        if (lead < 0x80) {
            out.append(QChar(static_cast<char16_t>(lead)));
            ++i;
            continue;
        }
        int continuation = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            code = lead & 0x0F;
            if (lead == 0xE0) {
                low = 0xA0; // no overlong forms
            } else if (lead == 0xED) {
                high = 0x9F; // no surrogates
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            code = lead & 0x07;
            if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                high = 0x8F; // nothing above U+10FFFF
            }
        } else {
            out.append(QChar(kReplacement));
            ++i;
            continue;
        }
        qsizetype next = i + 1;
        bool whole = true;
        for (int k = 0; k < continuation; ++k) {
            if (next >= size || data[next] < low || data[next] > high) {
                whole = false; // the byte that does not fit starts the next sequence
                break;
            }
            code = (code << 6) | (data[next] & 0x3F);
            ++next;
            low = 0x80;
            high = 0xBF;
        }
        if (whole && QChar::requiresSurrogates(code)) {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        } else if (whole) {
            out.append(QChar(static_cast<char16_t>(code)));
        } else {
            out.append(QChar(kReplacement));
        }
        i = next;
    }
    return out;
}

bool isUnspacedLanguage(const QString& langId) {
    return langId == QLatin1String("ja-JP") || langId == QLatin1String("zh-CN") ||
           langId == QLatin1String("zh-HK");
}

QString trimWhiteSpace(const QString& text) {
    // QChar::isSpace is exactly Unicode White_Space; U+FEFF (a byte-order mark
    // the pen may put first) is trimmed as well.
    const auto isBlank = [](QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isBlank(text.at(end - 1))) {
        --end;
    }
    return begin == 0 && end == text.size() ? text : text.sliced(begin, end - begin);
}

QString spacedText(const QString& text, const QString& langId) {
    if (text.isEmpty() || isUnspacedLanguage(langId)) {
        return text;
    }
    return trimWhiteSpace(text) + QLatin1Char(' ');
}

} // namespace BleFrames
