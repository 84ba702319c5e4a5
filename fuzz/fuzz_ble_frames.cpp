// The frame rules as plain functions: the decimal-text marker search against a
// plain reference, and the lenient UTF-8 decoding and trimming against what
// they promise. Needs only Qt Core.

#include "fuzz/ble_reference.h"
#include "ui/link/ble_frames.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool isBlank(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::string_view plain(reinterpret_cast<const char*>(data), size);

    check(BleFrames::decimalText(bytes) == QByteArray::fromStdString(bleref::decimalText(plain)));
    check(BleFrames::hasStartMarker(bytes) == bleref::hasStart(plain));
    check(BleFrames::hasEndMarker(bytes) == bleref::hasEnd(plain));

    const QString text = BleFrames::decodeText(bytes);
    // Never longer than the bytes, never a lone surrogate.
    check(text.size() <= bytes.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            check(i + 1 < text.size() && text.at(i + 1).isLowSurrogate());
            ++i;
        } else {
            check(!c.isLowSurrogate());
        }
    }
    // Well-formed UTF-8 decodes to exactly its characters (the byte-order mark included).
    const QString strict = QString::fromUtf8(bytes);
    const bool wellFormed = strict.toUtf8() == bytes && !strict.contains(QChar(0xFFFD));
    if (wellFormed) {
        check(text.toUtf8() == bytes);
    }
    // Every decoded text survives encoding and decoding again unchanged.
    check(BleFrames::decodeText(text.toUtf8()) == text);

    for (const QString& langId : {QStringLiteral("en-US"), QStringLiteral("ja-JP")}) {
        const QString spaced = BleFrames::spacedText(text, langId);
        if (text.isEmpty() || BleFrames::isUnspacedLanguage(langId)) {
            check(spaced == text);
        } else {
            check(spaced.endsWith(QLatin1Char(' ')));
            const QString core = spaced.chopped(1);
            check(core.isEmpty() || (!isBlank(core.front()) && !isBlank(core.back())));
            check(text.contains(core));
        }
    }
    return 0;
}
