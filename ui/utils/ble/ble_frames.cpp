#include "ui/utils/ble/ble_frames.h"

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
    return QString::fromUtf8(bytes);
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
