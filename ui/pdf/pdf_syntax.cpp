/*
 * Reads and writes the low-level syntax of a PDF held in memory: tokens, objects, cross-reference
 * tables, numbers and zlib streams. Everything that reads objects rests on nextToken: parseValue
 * builds nested values from its tokens, and objectAt and readCrossReference combine the two. The
 * offsets readCrossReference collects are what objectAt takes, and the stream position objectAt
 * returns is where the input for inflated begins. Values hold views into the caller's bytes, so
 * those bytes must outlive them. The functions share no mutable state.
 */
#include "ui/pdf/pdf_syntax.h"

#include <QSet>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace PdfSyntax {

namespace {

// Bounds two things: how deep arrays and dictionaries may nest, which keeps the recursion off the
// end of the stack, and how many cross-reference sections are followed along /Prev.
constexpr int kMaxDepth = 64;
// Far beyond the objects of any document the export writes; keeps numbers in range.
constexpr int kMaxObject = 8 * 1024 * 1024;
// The number 1 in fixedNumber's units. It is also the largest whole part accepted there: 10^9
// times 10^9 is 10^18, which leaves room for the fraction in a qint64.
constexpr qint64 kFixedScale = 1'000'000'000;

// Character classes of PDF syntax, looked up rather than compared: the pass reads megabytes of them.
enum : uchar { kRegular = 0, kWhiteSpace = 1, kDelimiter = 2 };
// Bytes not listed below keep the zero they start with, which is kRegular, so bytes above 127 are
// regular too. The lookups cast to uchar because a plain char may be negative and would index
// before the table.
constexpr std::array<uchar, 256> kClasses = [] {
    std::array<uchar, 256> classes{};
    for (char c : {' ', '\n', '\r', '\t', '\f', '\0'}) {
        classes[uchar(c)] = kWhiteSpace;
    }
    for (char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) {
        classes[uchar(c)] = kDelimiter;
    }
    return classes;
}();

bool isWhiteSpace(char c) {
    return kClasses[uchar(c)] == kWhiteSpace;
}

bool isRegular(char c) {
    return kClasses[uchar(c)] == kRegular;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// An optional sign, then digits with at most one point, and at least one digit. "-.5" and "4." are
// numbers; "+", ".", "--1" and "1e5" are words.
bool looksNumeric(QByteArrayView word) {
    qsizetype i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < word.size(); ++i) {
        if (word[i] >= '0' && word[i] <= '9') {
            digits = true;
        } else if (word[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// Declared ahead because parseAt and parseContainer call each other, one level deeper for each
// container.
std::optional<Value> parseAt(QByteArrayView data, qsizetype* at, int depth);

// Reads on from an opening token the caller has already taken. For "<< /A 1 /B [2 3] >>" it
// collects the keys A and B and the items 1 and [2 3], index for index. A closer of the wrong kind
// or the end of the data is refused by the key check or by parseAt, so a truncated container ends
// the loop.
std::optional<Value> parseContainer(QByteArrayView data, qsizetype* at, const Token& open, int depth) {
    Value value;
    value.type = open.kind == Kind::ArrayOpen ? Value::Type::Array : Value::Type::Dictionary;
    value.begin = open.begin;
    const Kind close = open.kind == Kind::ArrayOpen ? Kind::ArrayClose : Kind::DictClose;
    *at = open.end;
    for (;;) {
        const Token token = nextToken(data, *at);
        if (token.kind == close) {
            *at = token.end;
            value.end = token.end;
            value.text = data.sliced(value.begin, value.end - value.begin);
            return value;
        }
        if (value.type == Value::Type::Dictionary) {
            if (token.kind != Kind::Name) {
                return std::nullopt;
            }
            // The key is stored before its value is read; if the value then fails, the whole
            // container is dropped, so keys and items never get out of step in a returned value.
            value.keys.append(data.sliced(token.begin + 1, token.end - token.begin - 1));
            *at = token.end;
        }
        std::optional<Value> item = parseAt(data, at, depth + 1);
        if (!item) {
            return std::nullopt;
        }
        value.items.push_back(std::move(*item));
    }
}

// On success `*at` is just past the value. On failure it may already have moved into a container,
// so a caller must not go on reading from it.
std::optional<Value> parseAt(QByteArrayView data, qsizetype* at, int depth) {
    if (depth > kMaxDepth) {
        return std::nullopt;
    }
    const Token token = nextToken(data, *at);
    Value value;
    value.begin = token.begin;
    value.end = token.end;
    switch (token.kind) {
    case Kind::ArrayOpen:
    case Kind::DictOpen:
        return parseContainer(data, at, token, depth);
    case Kind::Number: {
        value.type = Value::Type::Number;
        // "n g R" is one object.
        const Token generation = nextToken(data, token.end);
        // Two tokens of lookahead tell "12 0 R" from plain numbers. In "[12 0 5]" the third token
        // is not R, so value.end stays after 12 and the 0 is read again as the next element. The
        // generation is checked to be a number but not kept.
        if (generation.kind == Kind::Number) {
            const Token r = nextToken(data, generation.end);
            if (r.kind == Kind::Word && data.sliced(r.begin, r.end - r.begin) == "R") {
                bool ok = false;
                const int object = data.sliced(token.begin, token.end - token.begin).toInt(&ok);
                if (!ok || object < 0) {
                    return std::nullopt;
                }
                value.type = Value::Type::Reference;
                value.object = object;
                value.end = r.end;
            }
        }
        break;
    }
    case Kind::Name:
        value.type = Value::Type::Name;
        break;
    case Kind::LiteralString:
        value.type = Value::Type::String;
        break;
    case Kind::HexString:
        value.type = Value::Type::HexString;
        break;
    case Kind::Word:
        value.type = Value::Type::Word;
        break;
    // A closer with nothing open, the end of the data and a Bad token are not values.
    default:
        return std::nullopt;
    }
    *at = value.end;
    value.text = data.sliced(value.begin, value.end - value.begin);
    return value;
}

} // namespace

// A negative `at` counts as 0. Every token except End covers at least one byte, so a caller that
// continues from token.end makes progress.
Token nextToken(QByteArrayView data, qsizetype at) {
    const qsizetype size = data.size();
    at = std::max<qsizetype>(at, 0);
    // Loops because a comment can be followed by more white space or another comment.
    for (;;) {
        while (at < size && isWhiteSpace(data[at])) {
            ++at;
        }
        if (at < size && data[at] == '%') {
            while (at < size && data[at] != '\n' && data[at] != '\r') {
                ++at;
            }
            continue;
        }
        break;
    }
    Token token{Kind::End, at, at};
    if (at >= size) {
        return token;
    }
    const char c = data[at];
    qsizetype end = at + 1;
    switch (c) {
    case '[':
        token.kind = Kind::ArrayOpen;
        break;
    case ']':
        token.kind = Kind::ArrayClose;
        break;
    // Balanced parentheses belong to the string, so "(a(b)c)" is one token. A backslash skips the
    // byte after it as well, so the escaped parenthesis in "(a\)b)" does not close it. A backslash
    // as the last byte takes `end` one past the data, which the std::min below brings back.
    case '(': {
        int depth = 1;
        while (end < size && depth > 0) {
            if (data[end] == '\\') {
                end += 2;
                continue;
            }
            depth += data[end] == '(' ? 1 : data[end] == ')' ? -1 : 0;
            ++end;
        }
        token.kind = depth == 0 && end <= size ? Kind::LiteralString : Kind::Bad;
        end = std::min(end, size);
        break;
    }
    // "<<" has to be tested first, or a dictionary would be taken for a broken hex string. White
    // space is allowed between the digits, and "<>" is an empty string.
    case '<':
        if (end < size && data[end] == '<') {
            token.kind = Kind::DictOpen;
            ++end;
            break;
        }
        while (end < size && (isHexDigit(data[end]) || isWhiteSpace(data[end]))) {
            ++end;
        }
        token.kind = end < size && data[end] == '>' ? Kind::HexString : Kind::Bad;
        end = std::min(end + 1, size);
        break;
    case '>':
        token.kind = end < size && data[end] == '>' ? Kind::DictClose : Kind::Bad;
        end = std::min(end + 1, size);
        break;
    // The token keeps its slash, and a slash alone is a name with no characters. "#" escapes stay
    // as written, so names compare by their raw bytes.
    case '/':
        while (end < size && isRegular(data[end])) {
            ++end;
        }
        token.kind = Kind::Name;
        break;
    case ')':
    case '{':
    case '}':
        token.kind = Kind::Bad;
        break;
    default:
        while (end < size && isRegular(data[end])) {
            ++end;
        }
        token.kind = looksNumeric(data.sliced(at, end - at)) ? Kind::Number : Kind::Word;
        break;
    }
    token.end = end;
    return token;
}

// With duplicate keys the first one wins. The pointer leads into this value's own items and lasts
// no longer than they do.
const Value* Value::find(QByteArrayView key) const {
    if (type != Type::Dictionary) {
        return nullptr;
    }
    for (qsizetype i = 0; i < keys.size() && size_t(i) < items.size(); ++i) {
        if (keys[i] == key) {
            return &items[size_t(i)];
        }
    }
    return nullptr;
}

std::optional<Value> parseValue(QByteArrayView data, qsizetype* at) {
    return parseAt(data, at, 0);
}

// "-1.5" gives whole 1, fraction 5 and one decimal; the fraction is padded to 500000000, and the
// result is -1500000000. "3." and ".5" are accepted, a token without any digit is not.
std::optional<qint64> fixedNumber(QByteArrayView token) {
    qsizetype i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    qint64 whole = 0;
    qint64 fraction = 0;
    int decimals = -1; // no point yet
    bool digits = false;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        digits = true;
        if (decimals < 0) {
            whole = whole * 10 + (c - '0');
            // Checked after each digit, so a long run of digits is refused well before `whole`
            // could overflow.
            if (whole > kFixedScale) {
                return std::nullopt;
            }
        } else {
            // A tenth decimal is refused even when it is zero; nothing is ever rounded.
            if (++decimals > 9) {
                return std::nullopt;
            }
            fraction = fraction * 10 + (c - '0');
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    // Scales the fraction to nine digits; a token without a point has decimals at -1 and a
    // fraction of 0.
    for (int d = std::max(decimals, 0); d < 9; ++d) {
        fraction *= 10;
    }
    const qint64 value = whole * kFixedScale + fraction;
    return negative ? -value : value;
}

// With 9 decimals, -250000000 drops seven trailing zeros, writes 5 and 2, then the point, has no
// whole part left, and ends as "-.25". The buffer is ample: at most 19 digits, a point and a sign.
void appendNumber(QByteArray* out, qint64 value, int decimals) {
    // Digits from the last: the fraction's without its trailing zeros, the point, the whole part's.
    char buffer[48];
    char* end = buffer + sizeof buffer;
    char* at = end;
    // The magnitude as unsigned, so the most negative value has one too.
    quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    bool fraction = false;
    for (int d = 0; d < std::clamp(decimals, 0, 18); ++d) {
        const char digit = char('0' + magnitude % 10);
        magnitude /= 10;
        if (fraction || digit != '0') {
            *--at = digit;
            fraction = true;
        }
    }
    if (fraction) {
        *--at = '.';
    }
    // The whole part is left out only when a fraction was written, so 0 still comes out as "0".
    if (magnitude != 0 || !fraction) {
        do {
            *--at = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
    }
    if (value < 0) {
        *--at = '-';
    }
    out->append(at, end - at);
}

QByteArray compactNumber(qint64 value, int decimals) {
    QByteArray out;
    appendNumber(&out, value, decimals);
    return out;
}

// The number must start exactly at `offset` and equal `number`, so an offset that points elsewhere
// is refused. The generation is not compared. The stream's length is not looked up; the caller has
// to take it from the dictionary.
std::optional<IndirectObject> objectAt(QByteArrayView pdf, qsizetype offset, int number) {
    if (offset < 0 || offset >= pdf.size()) {
        return std::nullopt;
    }
    const Token head = nextToken(pdf, offset);
    const Token generation = nextToken(pdf, head.end);
    const Token obj = nextToken(pdf, generation.end);
    if (head.kind != Kind::Number || head.begin != offset || generation.kind != Kind::Number ||
        obj.kind != Kind::Word || pdf.sliced(obj.begin, obj.end - obj.begin) != "obj" ||
        pdf.sliced(head.begin, head.end - head.begin).toInt() != number) {
        return std::nullopt;
    }
    qsizetype at = obj.end;
    std::optional<Value> value = parseValue(pdf, &at);
    if (!value) {
        return std::nullopt;
    }
    IndirectObject object{std::move(*value), -1};
    const Token after = nextToken(pdf, at);
    const QByteArrayView keyword =
        after.kind == Kind::Word ? pdf.sliced(after.begin, after.end - after.begin) : QByteArrayView();
    // Either CR LF or LF ends the keyword's line and is not part of the data. A lone CR is
    // refused.
    if (keyword == "stream") {
        qsizetype data = after.end;
        if (pdf.sliced(data).startsWith("\r\n")) {
            data += 2;
        } else if (pdf.sliced(data).startsWith("\n")) {
            data += 1;
        } else {
            return std::nullopt;
        }
        object.streamData = data;
    } else if (keyword != "endobj") {
        return std::nullopt;
    }
    return object;
}

std::optional<CrossReference> readCrossReference(QByteArrayView pdf) {
    // The last one in the file belongs to the newest update; 9 is the length of the keyword.
    const qsizetype startXref = pdf.lastIndexOf("startxref");
    if (startXref < 0) {
        return std::nullopt;
    }
    const Token where = nextToken(pdf, startXref + 9);
    bool ok = false;
    qsizetype table =
        where.kind == Kind::Number ? pdf.sliced(where.begin, where.end - where.begin).toLongLong(&ok) : -1;
    if (!ok) {
        return std::nullopt;
    }
    CrossReference xref;
    // Tables are read newest first, so the first entry for a number decides. If the newest table
    // marks object 7 free and an older one places it at offset 500, it stays out of the offsets.
    QSet<int> seen; // numbers a newer table has said something about, in use or free
    QSet<qsizetype> tables;
    for (int sections = 0;; ++sections) {
        // Remembering the visited tables stops a /Prev chain that leads back to itself.
        if (sections == kMaxDepth || table < 0 || table >= pdf.size() || tables.contains(table) ||
            !pdf.sliced(table).startsWith("xref")) {
            return std::nullopt;
        }
        tables.insert(table);
        qsizetype at = table + 4;
        // Each turn reads one subsection: "3 2" is followed by the entries of objects 3 and 4. The
        // word `trailer` ends the list.
        for (;;) {
            const Token first = nextToken(pdf, at);
            if (first.kind == Kind::Word && pdf.sliced(first.begin, first.end - first.begin) == "trailer") {
                at = first.end;
                break;
            }
            const Token count = nextToken(pdf, first.end);
            bool firstOk = false;
            bool countOk = false;
            const int object = pdf.sliced(first.begin, first.end - first.begin).toInt(&firstOk);
            const int entries = pdf.sliced(count.begin, count.end - count.begin).toInt(&countOk);
            if (first.kind != Kind::Number || count.kind != Kind::Number || !firstOk || !countOk ||
                object < 0 || entries < 0 || entries > (pdf.size() - count.end) / 20 ||
                object > kMaxObject - entries) {
                return std::nullopt;
            }
            // Entries are fixed lines of 20 bytes: offset, generation, n or f, two end-of-line bytes.
            at = nextToken(pdf, count.end).begin;
            for (int i = 0; i < entries; ++i, at += 20) {
                // The count was checked against the space after its own token; the white space
                // skipped since can still push the last entry past the end.
                if (at + 20 > pdf.size()) {
                    return std::nullopt;
                }
                const QByteArrayView line = pdf.sliced(at, 20);
                // In "0000000017 00000 n" the offset fills bytes 0 to 9, the spaces sit at 10 and
                // 16, and the letter at 17.
                if (line[10] != ' ' || line[16] != ' ' || (line[17] != 'n' && line[17] != 'f')) {
                    return std::nullopt;
                }
                bool offsetOk = false;
                const qsizetype offset = line.first(10).toLongLong(&offsetOk);
                if (!offsetOk) {
                    return std::nullopt;
                }
                if (!seen.contains(object + i)) {
                    seen.insert(object + i);
                    if (line[17] == 'n') {
                        xref.offsets.insert(object + i, offset);
                    }
                }
            }
        }
        std::optional<Value> trailer = parseValue(pdf, &at);
        const Token after = nextToken(pdf, at);
        // Applied to each table in the chain, so one unsupported older section makes the whole
        // file unreadable.
        if (!trailer || trailer->type != Value::Type::Dictionary || trailer->find("XRefStm") ||
            trailer->find("Encrypt") || after.kind != Kind::Word ||
            pdf.sliced(after.begin, after.end - after.begin) != "startxref") {
            return std::nullopt;
        }
        const Value* prev = trailer->find("Prev");
        if (sections == 0) {
            xref.trailer = std::move(*trailer);
            // Looked up again because the trailer it was found in has just been moved from.
            prev = xref.trailer.find("Prev");
        }
        if (!prev) {
            return xref;
        }
        if (prev->type != Value::Type::Number) {
            return std::nullopt;
        }
        table = prev->text.toLongLong(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
}

// The header bytes 0x78 0x9C pass: the low nibble 8 means deflate, the high nibble 7 a 32 KB
// window, 0x789C is 30876 or 996 times 31, and the bit 0x20 for a preset dictionary is clear.
std::optional<QByteArray> inflated(QByteArrayView data, qsizetype limit) {
    // The zlib header read here and the inflating done raw: the checksum at the end is not
    // computed, which costs as much as a fifth of the inflating.
    if (data.size() < 2 || (uchar(data[0]) & 0x0F) != 8 || (uchar(data[0]) >> 4) > 7 ||
        (uchar(data[0]) * 256 + uchar(data[1])) % 31 != 0 || (uchar(data[1]) & 0x20) != 0) {
        return std::nullopt;
    }
    data = data.sliced(2);
    z_stream stream{};
    // A negative window size tells zlib to expect raw deflate data; 15 is the largest window and
    // so covers streams made with a smaller one.
    if (inflateInit2(&stream, -15) != Z_OK) {
        return std::nullopt;
    }
    QByteArray out;
    // Starts at sixteen times the input, at least 128 KB and at most `limit`: 10,000 bytes of
    // input get 160,000, which often saves growing the buffer.
    out.resize(std::min<qsizetype>(limit, std::max<qsizetype>(128 * 1024, data.size() * 16)));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(std::min<qsizetype>(data.size(), std::numeric_limits<uInt>::max()));
    // The input is handed over in one go, so data too long for zlib's uInt counter is refused
    // instead of being cut short.
    if (qsizetype(stream.avail_in) != data.size()) {
        inflateEnd(&stream);
        return std::nullopt;
    }
    int result = Z_OK;
    for (;;) {
        // A full buffer doubles until it reaches `limit`; leaving here keeps the result at Z_OK,
        // which counts as not whole.
        if (qsizetype(stream.total_out) == out.size()) {
            if (out.size() >= limit) {
                break;
            }
            out.resize(std::min<qsizetype>(limit, out.size() * 2));
        }
        // Set anew on each turn, because the resize may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(out.data()) + stream.total_out;
        stream.avail_out = uInt(
            std::min<qsizetype>(out.size() - qsizetype(stream.total_out), std::numeric_limits<uInt>::max()));
        result = inflate(&stream, Z_NO_FLUSH);
        // Truncated input ends here too: once inflate can make no more progress it returns
        // Z_BUF_ERROR.
        if (result != Z_OK) {
            break;
        }
    }
    // Only a stream that reached its own end marker counts; bytes after it, such as the checksum,
    // are ignored.
    const bool whole = result == Z_STREAM_END;
    out.resize(qsizetype(stream.total_out));
    inflateEnd(&stream);
    if (!whole) {
        return std::nullopt;
    }
    return out;
}

// compressBound gives the worst-case size, so compress2 has enough room; it then sets `size` to
// the bytes really written, and the array is cut to that. The output has the zlib header that
// inflated expects.
QByteArray deflated(QByteArrayView data, int level) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  uLong(data.size()), std::clamp(level, 1, 9)) != Z_OK) {
        return {};
    }
    out.resize(qsizetype(size));
    return out;
}

} // namespace PdfSyntax
