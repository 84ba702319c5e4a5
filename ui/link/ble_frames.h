#pragma once

#include "ui/base/app_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The byte-level rules of the pen's text frames, free of any widget or link
// state so that the receiver, its tests, the fuzzer and the benchmarks share
// exactly one version of them.
//
// A notification carries a marker when its bytes, written as decimal text
// ("[72, 105]" for the bytes 72 and 105), contain the marker's decimal text.
// The pen's firmware and earlier releases of this application agree on that
// test, including its quirk that a byte 191 in place of the '[' of a marker
// still matches (the text of 191 ends in 91).
namespace BleFrames {

// "[START]" and "[END]" as decimal text.
inline constexpr char kStartMarkerText[] = "91, 83, 84, 65, 82, 84, 93";
inline constexpr char kEndMarkerText[] = "91, 69, 78, 68, 93";

// The chunk as decimal text: each byte as an unsigned decimal number, the numbers
// separated by ", ", the whole in square brackets ("[]" for no bytes).
APP_EXPORT QByteArray decimalText(QByteArrayView chunk);
// Whether the decimal text of `chunk` contains `markerText`.
APP_EXPORT bool containsMarker(QByteArrayView chunk, QByteArrayView markerText);
inline bool hasStartMarker(QByteArrayView chunk) {
    return containsMarker(chunk, kStartMarkerText);
}
inline bool hasEndMarker(QByteArrayView chunk) {
    return containsMarker(chunk, kEndMarkerText);
}

// UTF-8 to text; every invalid or unterminated sequence becomes U+FFFD instead of failing.
APP_EXPORT QString decodeText(QByteArrayView bytes);
// Scan languages whose text is appended exactly as decoded (no word spacing).
APP_EXPORT bool isUnspacedLanguage(const QString& langId);
// `text` without leading and trailing Unicode White_Space characters and U+FEFF.
APP_EXPORT QString trimWhiteSpace(const QString& text);
// The text a frame appends: for spaced languages a non-empty text is trimmed and
// followed by one space; otherwise it is kept as it is.
APP_EXPORT QString spacedText(const QString& text, const QString& langId);

} // namespace BleFrames
