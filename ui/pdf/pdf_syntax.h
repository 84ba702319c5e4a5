#pragma once

#include "ui/base/app_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <optional>
#include <vector>

// The pieces of PDF syntax a pass over Qt's own PDF needs: tokens, objects,
// the cross-reference tables Qt and PdfTextLayer write, and Flate streams. Everything works
// on spans of the caller's bytes and answers "cannot read" (an empty optional,
// Kind::Bad) rather than guessing, so a pass that meets something it does not
// know can leave the document alone.
namespace PdfSyntax {

enum class Kind {
    Number,
    Name,
    LiteralString,
    HexString,
    ArrayOpen,
    ArrayClose,
    DictOpen,
    DictClose,
    Word, // operators, keywords, true / false / null
    End,
    Bad,
};

struct Token {
    Kind kind = Kind::End;
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The token at or after `at`, past white space and comments.
APP_EXPORT Token nextToken(QByteArrayView data, qsizetype at);

// A direct object: a token, an array, a dictionary or a reference `n g R`, with
// the span of `data` it was read from.
struct Value {
    enum class Type { Number, Name, String, HexString, Array, Dictionary, Reference, Word };
    Type type = Type::Word;
    qsizetype begin = 0;
    qsizetype end = 0;
    QByteArrayView text;        // the whole span; a name with its slash
    std::vector<Value> items;   // array elements, dictionary values
    QList<QByteArrayView> keys; // dictionary keys, without their slash
    int object = -1;            // the object a reference points at

    const Value* find(QByteArrayView key) const;
};

// The object starting at or after `*at`, which then points past it.
APP_EXPORT std::optional<Value> parseValue(QByteArrayView data, qsizetype* at);

// A number as an integer count of 10^-9, the precision Qt writes reals with;
// nothing for a token with more decimals or beyond ±10^9.
APP_EXPORT std::optional<qint64> fixedNumber(QByteArrayView token);
// `value` 10^-`decimals` (at most 18) written as short as PDF allows: no
// trailing zeros, no leading zero before the point ("-.25", "3", "0").
APP_EXPORT void appendNumber(QByteArray* out, qint64 value, int decimals);
APP_EXPORT QByteArray compactNumber(qint64 value, int decimals);

// One "n g obj" of the file: its value and, for a stream, where its data
// starts (after the line end that follows `stream`).
struct IndirectObject {
    Value value;
    qsizetype streamData = -1;
};
APP_EXPORT std::optional<IndirectObject> objectAt(QByteArrayView pdf, qsizetype offset, int number);

// The cross-reference tables from the one `startxref` points at back along /Prev (an
// incremental update adds one), newest first: where each object in use is, and the newest
// trailer. Nothing for a cross-reference stream, a hybrid file or an encrypted one.
struct CrossReference {
    QHash<int, qsizetype> offsets;
    Value trailer;
};
APP_EXPORT std::optional<CrossReference> readCrossReference(QByteArrayView pdf);

// zlib data inflated (its checksum not checked), or nothing when it is not whole or would exceed
// `limit` bytes.
APP_EXPORT std::optional<QByteArray> inflated(QByteArrayView data, qsizetype limit);
// At zlib `level` (1 fastest to 9 smallest); empty when zlib fails.
APP_EXPORT QByteArray deflated(QByteArrayView data, int level);

} // namespace PdfSyntax
