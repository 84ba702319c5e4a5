#include "ui/pdf/pdf_text_runs.h"

#include "ui/pdf/pdf_syntax.h"

#include <QHash>
#include <QVarLengthArray>

#include <array>
#include <cmath>
#include <cstring>

namespace PdfTextRuns {

namespace {

using PdfSyntax::Kind;
using PdfSyntax::Token;

constexpr qint64 kFixedScale = 1'000'000'000;
// Text positions beyond this (in text space units) are not Qt's; it also keeps the sums in range.
// Below 2^53 in 10^-9 units, so that doubles hold them exactly.
constexpr qint64 kPositionLimit = 1'000'000 * kFixedScale;
// Widths and adjustments are kept in millionths of a thousandth of an em: at Qt's 200-unit font
// size that is 2e-7 units of text space, below the 1e-7 to 1e-9 Qt writes its own positions with.
constexpr int kWidthDecimals = 6;
// Two-byte codes.
constexpr int kCodeLimit = 0x10000;
// Fonts one page names; Qt's name a handful.
constexpr qsizetype kFontLimit = 1024;

QByteArrayView textOf(QByteArrayView data, const Token& token) {
    return data.sliced(token.begin, token.end - token.begin);
}

// Looked up rather than compared: a page is some 90 kB of them.
constexpr std::array<bool, 256> kSpaces = [] {
    std::array<bool, 256> spaces{};
    for (char c : {' ', '\n', '\r', '\t', '\f', '\0'}) {
        spaces[uchar(c)] = true;
    }
    return spaces;
}();

constexpr std::array<qint8, 256> kHexDigits = [] {
    std::array<qint8, 256> digits{};
    digits.fill(-1);
    for (int d = 0; d < 10; ++d) {
        digits['0' + d] = qint8(d);
    }
    for (int d = 0; d < 6; ++d) {
        digits['a' + d] = digits['A' + d] = qint8(10 + d);
    }
    return digits;
}();

inline bool isSpace(char c) {
    return kSpaces[uchar(c)];
}

bool ends(char c) {
    return isSpace(c) || c == '/' || c == '[' || c == '<' || c == '(' || c == '%';
}

inline int hexDigit(char c) {
    return kHexDigits[uchar(c)];
}

// --- Reading ---------------------------------------------------------------------------------------

// An operator of one or two characters as a number, so that telling them apart costs one comparison.
constexpr quint32 code(char first, char second = 0) {
    return second ? quint32(uchar(first)) << 8 | uchar(second) : uchar(first);
}

struct Operation {
    qsizetype spaceBegin = 0; // where the white space before it starts
    qsizetype end = 0;
    quint32 name = 0; // code() of the operator, 0 for longer ones
    QVarLengthArray<Token, 6> operands;
};

enum class Read { Operation, End, Bad };

// The operation after `*at` (its operands and operator), which then points past it.
Read readOperation(QByteArrayView content, qsizetype* at, Operation* op) {
    op->spaceBegin = *at;
    op->operands.clear();
    for (;;) {
        const Token token = PdfSyntax::nextToken(content, *at);
        if (token.kind == Kind::End) {
            return op->operands.isEmpty() ? Read::End : Read::Bad;
        }
        if (token.kind == Kind::Bad || op->operands.size() > 64) {
            return Read::Bad;
        }
        *at = token.end;
        const QByteArrayView text = textOf(content, token);
        if (token.kind != Kind::Word || text == "true" || text == "false" || text == "null") {
            op->operands.append(token);
            continue;
        }
        op->name = text.size() == 1 ? code(text[0]) : text.size() == 2 ? code(text[0], text[1]) : 0;
        if (op->name == code('B', 'I') || op->name == code('I', 'D') || op->name == code('E', 'I')) {
            return Read::Bad; // inline image data is not made of tokens
        }
        op->end = token.end;
        return Read::Operation;
    }
}

constexpr qint64 kPowers[] = {1'000'000'000, 100'000'000, 10'000'000, 1'000'000, 100'000,
                              10'000,        1'000,       100,        10,        1};

// A number of at most nine decimals and below 10^9 at `p`, followed by white space, in 10^-9
// units; the end of it, or nullptr for anything else.
inline const char* fixedAt(const char* p, const char* end, qint64* value) {
    const bool negative = p < end && *p == '-';
    p += negative || (p < end && *p == '+');
    const char* const digits = p;
    qint64 whole = 0;
    while (p < end && unsigned(*p - '0') < 10 && p - digits < 9) {
        whole = whole * 10 + (*p++ - '0');
    }
    qint64 fraction = 0;
    int decimals = 0;
    if (p < end && *p == '.') {
        const char* const first = ++p;
        while (p < end && unsigned(*p - '0') < 10 && p - first < 9) {
            fraction = fraction * 10 + (*p++ - '0');
        }
        decimals = int(p - first);
        if (decimals == 0 && first - 1 == digits) {
            return nullptr; // a lone point
        }
    } else if (p == digits) {
        return nullptr;
    }
    if (p == end || !isSpace(*p)) {
        return nullptr; // more digits than kept, or not a number
    }
    const qint64 magnitude = whole * kFixedScale + fraction * kPowers[decimals];
    *value = negative ? -magnitude : magnitude;
    return p;
}

inline const char* pastSpace(const char* p, const char* end) {
    while (p < end && isSpace(*p)) {
        ++p;
    }
    return p;
}

// How Qt writes a glyph: `dx dy Td <codes> Tj`, read without the general tokenizer, since a page
// of prose is thousands of them.
struct GlyphOperation {
    qint64 dx = 0;
    qint64 dy = 0;
    qsizetype codesBegin = 0;
    qsizetype codesEnd = 0;
    qsizetype end = 0;
};

// Numbers by their text: Qt writes the same few advances over and over, so most are looked up
// rather than read digit by digit. Only for tokens that end in a space within 16 bytes.
class NumberCache {
public:
    // The number whose token starts at `p`, and the end of that token; nullptr when it is not one.
    const char* read(const char* p, const char* end, qint64* value) {
        if (end - p < 16) {
            return fixedAt(p, end, value);
        }
        quint64 head = 0;
        quint64 tail = 0;
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + 8, 8);
        int length = firstSpace(head);
        if (length == 8) {
            length = 8 + firstSpace(tail);
            if (length == 16) {
                return fixedAt(p, end, value);
            }
            tail &= length == 8 ? 0 : ~quint64(0) >> (8 * (16 - length));
        } else {
            head &= length == 0 ? 0 : ~quint64(0) >> (8 * (8 - length));
            tail = 0;
        }
        Entry& entry = m_entries[((head ^ (tail * 31)) * 0x9E3779B97F4A7C15ULL) >> (64 - kBits)];
        if (entry.length == length && entry.head == head && entry.tail == tail) {
            *value = entry.value;
            return p + length;
        }
        const char* const past = fixedAt(p, end, value);
        if (past != p + length) {
            return nullptr;
        }
        entry = {head, tail, *value, length};
        return past;
    }

private:
    static constexpr int kBits = 8;
    struct Entry {
        quint64 head = 0;
        quint64 tail = 0;
        qint64 value = 0;
        int length = -1;
    };

    // The index of the first space byte of a little-endian word, 8 for none.
    static int firstSpace(quint64 word) {
        const quint64 x = word ^ 0x2020202020202020ULL;
        const quint64 zero = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
        return zero == 0 ? 8 : __builtin_ctzll(zero) / 8;
    }

    Entry m_entries[1 << kBits];
};

// The text of the move Qt wrote after each glyph, by glyph: the next glyph after the same one
// usually moves by the same text, which is then compared rather than read.
class MoveCache {
public:
    const char* read(const char* p, const char* end, int after, NumberCache* numbers, qint64* value) {
        // Two moves a glyph: the usual one and the last kerned one.
        Entry* const pair = &m_entries[2 * size_t(after & (kSize - 1))];
        quint64 head = 0;
        quint64 tail = 0;
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + 8, 8);
        for (int way = 0; way < 2; ++way) {
            const Entry& entry = pair[way];
            if (entry.code == after && (head & entry.headMask) == entry.head &&
                (tail & entry.tailMask) == entry.tail && p[entry.length] == ' ') {
                *value = entry.value;
                return p + entry.length;
            }
        }
        const char* const past = numbers->read(p, end, value);
        const qsizetype length = past ? past - p : 0;
        if (length > 0 && length < 16) {
            pair[1] = pair[0];
            Entry& entry = pair[0];
            entry.code = after;
            entry.length = int(length);
            entry.headMask = length >= 8 ? ~quint64(0) : ~quint64(0) >> (8 * (8 - length));
            entry.tailMask = length <= 8 ? 0 : ~quint64(0) >> (8 * (16 - length));
            entry.head = head & entry.headMask;
            entry.tail = tail & entry.tailMask;
            entry.value = *value;
        }
        return past;
    }

private:
    static constexpr int kSize = 256;
    struct Entry {
        quint64 head = 0;
        quint64 tail = 0;
        quint64 headMask = 0;
        quint64 tailMask = 0;
        qint64 value = 0;
        int code = -1;
        int length = 0;
    };
    std::vector<Entry> m_entries = std::vector<Entry>(2 * kSize);
};

// Exactly as Qt writes a glyph, `dx 0 Td <cccc> Tj` and a line end, or not at all; no loops but
// the one over dx's digits when it is not known yet. `after` is the glyph before on the line.
inline bool qtGlyphAt(const char* p, const char* end, int after, MoveCache* moves, NumberCache* numbers,
                      GlyphOperation* glyph, const char* begin) {
    if (end - p < 32) {
        return false;
    }
    p = moves->read(p, end, after, numbers, &glyph->dx);
    if (!p || end - p < 16 || p[1] != '0' || p[2] != ' ' || std::memcmp(p + 3, "Td <", 4) != 0 ||
        std::memcmp(p + 11, "> Tj", 4) != 0 || (p[15] != '\n' && p[15] != ' ')) {
        return false;
    }
    if ((hexDigit(p[7]) | hexDigit(p[8]) | hexDigit(p[9]) | hexDigit(p[10])) < 0) {
        return false;
    }
    glyph->dy = 0;
    glyph->codesBegin = p + 7 - begin;
    glyph->codesEnd = p + 11 - begin;
    glyph->end = p + 15 - begin;
    return true;
}

inline bool glyphAt(QByteArrayView content, qsizetype at, int after, MoveCache* moves, NumberCache* numbers,
                    GlyphOperation* glyph) {
    const char* const begin = content.data();
    const char* const end = begin + content.size();
    if (qtGlyphAt(begin + at, end, after, moves, numbers, glyph, begin)) {
        return true;
    }
    const char* p = numbers->read(begin + at, end, &glyph->dx);
    p = p ? numbers->read(pastSpace(p, end), end, &glyph->dy) : nullptr;
    p = p ? pastSpace(p, end) : nullptr;
    if (!p || end - p < 4 || p[0] != 'T' || p[1] != 'd' || !isSpace(p[2])) {
        return false;
    }
    p = pastSpace(p + 3, end);
    if (p == end || *p != '<') {
        return false;
    }
    const char* codes = ++p;
    while (p < end && hexDigit(*p) >= 0) {
        ++p;
    }
    if (p == end || *p != '>' || p == codes || (p - codes) % 4 != 0) {
        return false;
    }
    glyph->codesBegin = codes - begin;
    glyph->codesEnd = p - begin;
    p = pastSpace(p + 1, end);
    if (end - p < 2 || p[0] != 'T' || p[1] != 'j' || (end - p > 2 && !ends(p[2]))) {
        return false;
    }
    glyph->end = p + 2 - begin;
    return true;
}

inline int codeAt(const char* hex) {
    return hexDigit(hex[0]) << 12 | hexDigit(hex[1]) << 8 | hexDigit(hex[2]) << 4 | hexDigit(hex[3]);
}

inline void vote(std::vector<Vote>* votes, int glyph, qint64 width) {
    if (size_t(glyph) >= votes->size()) {
        votes->resize(size_t(glyph) + 1);
    }
    Vote& v = (*votes)[size_t(glyph)];
    ++v.seen;
    if (v.count == 0) {
        v.width = width;
        v.count = 1;
    } else if (v.width == width) {
        ++v.count;
    } else {
        --v.count;
    }
}

struct FontState {
    int font = -1;
    qint64 size = 0;
    double perSize = 0; // 10^9 / size: text space units to thousandths of an em, in millionths
};

} // namespace

std::optional<Page> scan(QByteArray content) {
    Page page;
    page.content = std::move(content);
    const QByteArrayView c = page.content;
    std::vector<Item>& items = page.items;
    std::vector<Glyph>& glyphs = page.glyphs;
    if (c.size() > std::numeric_limits<qint32>::max() / 2) {
        return std::nullopt;
    }
    glyphs.reserve(size_t(c.size() / 24));

    bool inText = false;
    qint64 lineX = 0; // where Qt's Td operators put the start of the line
    qint64 lineY = 0;
    FontState font;
    QList<FontState> saved;
    const auto copy = [&](qsizetype begin, qsizetype end, Item::Kind kind) {
        if (kind == Item::Kind::Copy && !items.empty() && items.back().kind == Item::Kind::Copy &&
            items.back().end == begin) {
            items.back().end = qint32(end);
            return;
        }
        Item item;
        item.kind = kind;
        item.begin = qint32(begin);
        item.end = qint32(end);
        items.push_back(item);
    };
    const auto inRange = [](qint64 v) { return v > -kPositionLimit && v < kPositionLimit; };

    qsizetype at = 0;
    Operation op;
    GlyphOperation glyph;
    NumberCache numbers;
    MoveCache moves;
    int after = -1; // the glyph before on the line, when it was one code
    for (;;) {
        qsizetype start = at;
        while (start < c.size() && isSpace(c[start])) {
            ++start;
        }
        if (start < c.size() && glyphAt(c, start, after, &moves, &numbers, &glyph)) {
            if (!inText || font.font < 0) {
                return std::nullopt;
            }
            lineX += glyph.dx;
            lineY += glyph.dy;
            const qsizetype count = (glyph.codesEnd - glyph.codesBegin) / 4;
            if (!inRange(lineX) || !inRange(lineY) || count != 1) {
                return std::nullopt; // Qt shows one glyph at a time
            }
            const Glyph placed{lineX, quint16(codeAt(c.data() + glyph.codesBegin))};
            Item* last = items.empty() ? nullptr : &items.back();
            if (last && last->kind == Item::Kind::Run && last->font == font.font && last->size == font.size &&
                last->y == lineY) {
                const Glyph& before = glyphs.back();
                {
                    // How far the pen moved after the last glyph, as a width of its font.
                    const double width = double(lineX - before.x) * font.perSize;
                    if (!(std::abs(width) < 1e12)) {
                        return std::nullopt;
                    }
                    vote(&page.votes[size_t(font.font)], before.code,
                         qint64(width + (width < 0 ? -0.5 : 0.5)));
                }
                ++last->end;
            } else {
                Item run;
                run.kind = Item::Kind::Run;
                run.font = qint16(font.font);
                run.begin = qint32(glyphs.size());
                run.end = run.begin + 1;
                run.y = lineY;
                run.size = font.size;
                items.push_back(run);
            }
            glyphs.push_back(placed);
            after = placed.code;
            at = glyph.end;
            continue;
        }
        const Read read = readOperation(c, &at, &op);
        if (read == Read::End) {
            copy(op.spaceBegin, c.size(), Item::Kind::Copy);
            break;
        }
        if (read == Read::Bad) {
            return std::nullopt;
        }
        Item::Kind kind = Item::Kind::Copy;
        switch (op.name) {
        case code('T', 'j'):
        case code('T', 'J'):
        case code('\''):
        case code('"'):
        case code('T', '*'):
        case code('T', 'c'):
        case code('T', 'w'):
        case code('T', 'z'):
        case code('T', 'L'):
        case code('T', 'D'):
            return std::nullopt; // text state or showing this pass does not follow
        case code('B', 'T'):
            if (inText) {
                return std::nullopt;
            }
            inText = true;
            lineX = lineY = 0;
            kind = Item::Kind::Reset;
            break;
        case code('E', 'T'):
            if (!inText) {
                return std::nullopt;
            }
            inText = false;
            break;
        case code('T', 'm'):
            lineX = lineY = 0;
            kind = Item::Kind::Reset;
            break;
        case code('T', 'd'): {
            const std::optional<qint64> dx =
                op.operands.size() == 2 ? PdfSyntax::fixedNumber(textOf(c, op.operands[0])) : std::nullopt;
            const std::optional<qint64> dy =
                op.operands.size() == 2 ? PdfSyntax::fixedNumber(textOf(c, op.operands[1])) : std::nullopt;
            if (!dx || !dy || !inRange(lineX + *dx) || !inRange(lineY + *dy)) {
                return std::nullopt;
            }
            lineX += *dx;
            lineY += *dy;
            Item item;
            item.kind = Item::Kind::Move;
            item.x = lineX;
            item.y = lineY;
            items.push_back(item);
            continue;
        }
        case code('T', 'f'): {
            if (op.operands.size() != 2 || op.operands[0].kind != Kind::Name ||
                op.operands[1].kind != Kind::Number) {
                return std::nullopt;
            }
            const QByteArrayView name = textOf(c, op.operands[0]).sliced(1);
            const std::optional<qint64> size = PdfSyntax::fixedNumber(textOf(c, op.operands[1]));
            if (!size) {
                return std::nullopt;
            }
            // Sizes beyond these are not Qt's; they also keep adjustments in range.
            if (*size < kFixedScale / 1000 || *size > 10'000 * kFixedScale) {
                return std::nullopt;
            }
            font = {-1, *size, double(kFixedScale) / double(*size)};
            for (qsizetype f = 0; f < page.fonts.size() && font.font < 0; ++f) {
                if (page.fonts[f] == name) {
                    font.font = int(f);
                }
            }
            if (font.font < 0) {
                if (page.fonts.size() == kFontLimit) {
                    return std::nullopt;
                }
                font.font = int(page.fonts.size());
                page.fonts.append(name.toByteArray());
                page.votes.emplace_back();
            }
            break;
        }
        case code('q'):
            if (saved.size() > 4096) {
                return std::nullopt;
            }
            saved.append(font);
            break;
        case code('Q'):
            if (saved.isEmpty()) {
                return std::nullopt;
            }
            font = saved.takeLast();
            break;
        default:
            break;
        }
        copy(op.spaceBegin, op.end, kind);
    }
    if (inText) {
        return std::nullopt;
    }
    return page;
}

void addVotes(std::vector<Vote>* total, const std::vector<Vote>& page) {
    if (total->size() < page.size()) {
        total->resize(page.size());
    }
    for (size_t g = 0; g < page.size(); ++g) {
        const Vote& v = page[g];
        Vote& t = (*total)[g];
        t.seen += v.seen;
        if (v.count == 0) {
            continue;
        }
        if (t.count == 0) {
            t = v;
        } else if (t.width == v.width) {
            t.count += v.count;
        } else if (t.count >= v.count) {
            t.count -= v.count;
        } else {
            t.width = v.width;
            t.count = v.count - t.count;
        }
    }
}

Widths widthsAsDrawn(const Widths& widths, const std::vector<Vote>& votes, bool* changed) {
    Widths drawn = widths;
    *changed = false;
    for (size_t g = 0; g < votes.size() && g < size_t(kCodeLimit); ++g) {
        const Vote& v = votes[g];
        // A width of nothing or less (a mark drawn back over its letter) is not the glyph's.
        if (v.count <= 0 || v.width <= 0 || v.width == widths.of(int(g))) {
            continue;
        }
        if (drawn.byCode.size() <= g) {
            drawn.byCode.resize(g + 1, Widths::kUnset);
        }
        drawn.byCode[g] = v.width;
        *changed = true;
    }
    return drawn;
}

bool decideWidths(QHash<QByteArray, Widths>* decided, const Page& page) {
    const auto settled = [](const Widths& widths, size_t code) {
        return code < widths.byCode.size() && widths.byCode[code] != Widths::kUnset;
    };
    for (qsizetype f = 0; f < page.fonts.size(); ++f) {
        const Widths known = decided->value(page.fonts[f]);
        const std::vector<Vote>& votes = page.votes[size_t(f)];
        for (size_t g = 0; g < votes.size(); ++g) {
            if (votes[g].seen > 0 && !settled(known, g) && votes[g].width <= 0) {
                return false;
            }
        }
    }
    for (qsizetype f = 0; f < page.fonts.size(); ++f) {
        Widths& known = (*decided)[page.fonts[f]];
        const std::vector<Vote>& votes = page.votes[size_t(f)];
        for (size_t g = 0; g < votes.size(); ++g) {
            if (votes[g].seen > 0 && !settled(known, g)) {
                if (known.byCode.size() <= g) {
                    known.byCode.resize(g + 1, Widths::kUnset);
                }
                known.byCode[g] = votes[g].width;
            }
        }
    }
    return true;
}

QList<Widths> widthsOf(const QHash<QByteArray, Widths>& decided, const Page& page) {
    QList<Widths> widths;
    for (const QByteArray& name : page.fonts) {
        widths.append(decided.value(name));
    }
    return widths;
}

// --- Writing ---------------------------------------------------------------------------------------

namespace {

// The page being written: bytes put straight into a buffer that grows as needed.
class Writer {
public:
    explicit Writer(qsizetype capacity)
        : m_bytes(std::max<qsizetype>(capacity, 64), Qt::Uninitialized) {}

    char* room(qsizetype size) {
        if (m_size + size > m_bytes.size()) {
            m_bytes.resize(std::max(m_bytes.size() * 2, m_size + size));
        }
        return m_bytes.data() + m_size;
    }
    void used(char* end) { m_size = end - m_bytes.data(); }
    qsizetype size() const { return m_size; }
    char& at(qsizetype i) { return m_bytes.data()[i]; }

    void append(QByteArrayView text) {
        char* w = room(text.size());
        std::memcpy(w, text.data(), size_t(text.size()));
        used(w + text.size());
    }
    void append(char c) {
        char* w = room(1);
        *w = c;
        used(w + 1);
    }
    void appendNumber(qint64 value, int decimals) {
        m_number.resize(0);
        PdfSyntax::appendNumber(&m_number, value, decimals);
        append(m_number);
    }
    // Codes as the bytes of a literal string: half the size of hex, for the compressor too.
    QByteArray take() {
        m_bytes.resize(m_size);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_size = 0;
    QByteArray m_number;
};

} // namespace

namespace {

// A byte of a literal string; the string's delimiters and the line end a reader would change escaped.
inline char* appendByte(char* w, char byte) {
    if (byte == '(' || byte == ')' || byte == '\\') {
        *w++ = '\\';
    } else if (byte == '\r') {
        *w++ = '\\';
        byte = 'r';
    }
    *w++ = byte;
    return w;
}

// PdfSyntax::appendNumber into a buffer with room for it (at most 21 characters).
inline char* appendNumber(char* w, qint64 value, int decimals) {
    QByteArray number;
    PdfSyntax::appendNumber(&number, value, decimals);
    std::memcpy(w, number.constData(), size_t(number.size()));
    return w + number.size();
}

} // namespace

QByteArray write(const Page& page, const QList<Widths>& widths) {
    const QByteArrayView c = page.content;
    Writer out(c.size() / 5);
    // Where the written Td operators put the start of the line.
    qint64 lineX = 0;
    qint64 lineY = 0;
    const Widths fallback;
    for (const Item& item : page.items) {
        switch (item.kind) {
        case Item::Kind::Copy:
        case Item::Kind::Reset:
            out.append(c.sliced(item.begin, item.end - item.begin));
            if (item.kind == Item::Kind::Reset) {
                lineX = lineY = 0;
            }
            continue;
        case Item::Kind::Move:
        case Item::Kind::Run:
            break;
        }
        const qint64 x = item.kind == Item::Kind::Move ? item.x : page.glyphs[size_t(item.begin)].x;
        out.append('\n');
        out.appendNumber(x - lineX, 9);
        out.append(' ');
        out.appendNumber(item.y - lineY, 9);
        out.append(" Td");
        lineX = x;
        lineY = item.y;
        if (item.kind == Item::Kind::Move) {
            continue;
        }
        // Positions in 10^-9 units of text space from the run's first glyph; widths and adjustments
        // in millionths of a thousandth of an em, `size` of those units each.
        const Widths& fontWidths = item.font < widths.size() ? widths[item.font] : fallback;
        const double size = double(item.size) / kFixedScale;
        const double perSize = 1.0 / size;
        const qsizetype opening = out.size(); // where '[' goes when it becomes an array
        out.append("  (");
        bool array = false;
        double pen = 0; // where the next glyph starts with no adjustment
        // Room for each glyph's two bytes escaped and an adjustment.
        constexpr qsizetype kPerGlyph = 4 + 32;
        char* w = out.room(kPerGlyph * (item.end - item.begin));
        for (qint32 g = item.begin; g < item.end; ++g) {
            const Glyph& glyph = page.glyphs[size_t(g)];
            if (g != item.begin) {
                // From the glyph's absolute place, so the rounding of earlier adjustments is made good here.
                const double adjustment = (pen - double(glyph.x - lineX)) * perSize;
                if (!(std::abs(adjustment) < 1e15)) {
                    return {}; // not a text of Qt's
                }
                const qint64 scaled = qint64(adjustment + (adjustment < 0 ? -0.5 : 0.5));
                if (scaled != 0) {
                    *w++ = ')';
                    w = appendNumber(w, scaled, kWidthDecimals);
                    *w++ = '(';
                    array = true;
                }
                // As a reader moves the pen: (w - adjustment / 1000) × size.
                pen -= double(scaled) * size;
            }
            pen += double(fontWidths.of(glyph.code)) * size;
            w = appendByte(w, char(glyph.code >> 8));
            w = appendByte(w, char(glyph.code & 0xFF));
        }
        out.used(w);
        if (array) {
            out.at(opening + 1) = '[';
            out.append(")] TJ");
        } else {
            out.append(") Tj");
        }
    }
    return out.take();
}

} // namespace PdfTextRuns
