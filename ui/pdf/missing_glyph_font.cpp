/*
 * Builds a small TrueType font in memory in which every glyph is the same hollow box. The helpers
 * write big-endian numbers, the box outline and the names; build() makes each table, lays them out
 * behind a sorted directory and sets the whole-file checksum last. The index changes only the
 * names, so several such fonts can be told apart. The counts and bounds in the tables repeat what
 * boxGlyph() draws and must change with it.
 */
#include "ui/pdf/missing_glyph_font.h"

#include <QList>

#include <algorithm>

namespace {

constexpr int kUnitsPerEm = 1000;
constexpr int kAdvance = 600;
// The box: an outer and an inner rectangle, so it draws hollow like a missing-glyph box.
constexpr int kLeft = 60, kRight = 540, kBottom = 0, kTop = 700, kStroke = 60;

// Takes an int so that negative values go out in two's complement: -200 becomes 0xFF38.
void put16(QByteArray& out, int value) {
    out.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
}

void put32(QByteArray& out, quint32 value) {
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// Sums big-endian words modulo 2^32. The padding goes on a copy, so the caller's table keeps its
// real length.
quint32 checksum(const QByteArray& table) {
    QByteArray padded = table;
    while (padded.size() % 4) {
        padded.append('\0');
    }
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4) {
        const auto* p = reinterpret_cast<const uchar*>(padded.constData() + i);
        sum += (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    }
    return sum;
}

// One glyph: two closed contours of on-curve points, outer clockwise, inner counter-clockwise.
QByteArray boxGlyph() {
    // With y pointing up, the outer points run clockwise and the inner ones the other way; the
    // opposite directions cancel inside, which leaves the hole.
    const int outer[4][2] = {{kLeft, kBottom}, {kLeft, kTop}, {kRight, kTop}, {kRight, kBottom}};
    const int inner[4][2] = {{kLeft + kStroke, kBottom + kStroke},
                             {kRight - kStroke, kBottom + kStroke},
                             {kRight - kStroke, kTop - kStroke},
                             {kLeft + kStroke, kTop - kStroke}};
    QList<std::pair<int, int>> points;
    for (const auto& p : outer) {
        points.append({p[0], p[1]});
    }
    for (const auto& p : inner) {
        points.append({p[0], p[1]});
    }
    QByteArray glyph;
    put16(glyph, 2); // contours
    put16(glyph, kLeft);
    put16(glyph, kBottom);
    put16(glyph, kRight);
    put16(glyph, kTop);
    put16(glyph, 3); // last point of each contour
    put16(glyph, 7);
    put16(glyph, 0); // no instructions
    for (int i = 0; i < points.size(); ++i) {
        // One flag per point. With no short or repeat bits set, each coordinate takes two bytes,
        // so the glyph is 56 bytes long.
        glyph.append(char(0x01)); // on the curve, coordinates as 16-bit deltas
    }
    // All x deltas come first, then all y deltas. The running value carries over between contours:
    // the inner one starts at x 120 after 540, a delta of -420.
    int last = 0;
    for (const auto& p : points) {
        put16(glyph, p.first - last);
        last = p.first;
    }
    last = 0;
    for (const auto& p : points) {
        put16(glyph, p.second - last);
        last = p.second;
    }
    return glyph;
}

QByteArray nameTable(int index) {
    // Family, style, full name and PostScript name, in the ascending order of ids that the table
    // requires.
    const QList<std::pair<int, QString>> names{
        {1, MissingGlyphFont::familyName(index)},
        {2, QStringLiteral("Regular")},
        {4, MissingGlyphFont::familyName(index)},
        {6, QString::fromLatin1(MissingGlyphFont::postScriptName(index))}};
    QByteArray strings;
    QByteArray records;
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (QChar c : text) {
            put16(utf16, c.unicode());
        }
        put16(records, 3);     // Windows
        put16(records, 1);     // Unicode BMP
        put16(records, 0x409); // English
        put16(records, id);
        put16(records, int(utf16.size()));
        // Taken before the append, so it is where this string starts, counted from the start of
        // the string area.
        put16(records, int(strings.size()));
        strings.append(utf16);
    }
    QByteArray table;
    put16(table, 0);
    put16(table, int(names.size()));
    // The strings follow the 6-byte header and four 12-byte records, at byte 54.
    put16(table, 6 + int(records.size()));
    return table + records + strings;
}

} // namespace

// Index 0 has no number and index 1 ends in 2. postScriptName() counts the same way, but without
// spaces, which a PostScript name may not hold.
QString MissingGlyphFont::familyName(int index) {
    return index == 0 ? QStringLiteral("Quillhub Missing Glyph")
                      : QStringLiteral("Quillhub Missing Glyph %1").arg(index + 1);
}

QByteArray MissingGlyphFont::postScriptName(int index) {
    return index == 0 ? QByteArrayLiteral("QuillhubMissingGlyph")
                      : "QuillhubMissingGlyph" + QByteArray::number(index + 1);
}

QByteArray MissingGlyphFont::build(int index) {
    const int glyphs = kSlots + 1; // .notdef, then one box per slot
    const QByteArray box = boxGlyph();

    QByteArray glyf;
    QByteArray loca;
    for (int g = 0; g < glyphs; ++g) {
        put32(loca, quint32(glyf.size()));
        glyf.append(box);
    }
    // One entry more than there are glyphs: a glyph's length is the next offset minus its own, so
    // the last one needs an end. Offsets run 0, 56, 112 and so on.
    put32(loca, quint32(glyf.size()));

    QByteArray hmtx;
    for (int g = 0; g < glyphs; ++g) {
        put16(hmtx, kAdvance);
        put16(hmtx, kLeft);
    }

    // Format 4: the slots map to glyphs 1.., then the closing segment.
    QByteArray cmap;
    put16(cmap, 0); // version
    put16(cmap, 1); // one subtable
    put16(cmap, 3); // Windows
    put16(cmap, 1); // Unicode BMP
    put32(cmap, 12);
    // The last slot must stay below 0xFFFF, which the closing segment takes.
    const int lastSlot = kFirstSlot + kSlots - 1;
    put16(cmap, 4);
    // 16 bytes of fixed fields plus four arrays of two 16-bit values make 32.
    put16(cmap, 16 + 2 * 4 * 2);
    put16(cmap, 0);
    put16(cmap, 4); // two segments
    // Binary search hints for two segments: 2 * 2 = 4, log2 of 2 = 1, and 4 - 4 = 0 left over.
    put16(cmap, 4);
    put16(cmap, 1);
    put16(cmap, 0);
    put16(cmap, lastSlot); // ends
    put16(cmap, 0xFFFF);
    put16(cmap, 0);          // reserved pad
    put16(cmap, kFirstSlot); // starts
    put16(cmap, 0xFFFF);
    // Glyph = code + delta modulo 65536, so the first slot gives glyph 1. If it were 0xE000, the
    // delta would be 0x2001 and 0xE001 would give glyph 2.
    put16(cmap, (1 - kFirstSlot) & 0xFFFF); // deltas
    // 0xFFFF + 1 wraps to 0, the .notdef glyph.
    put16(cmap, 1);
    put16(cmap, 0); // range offsets
    put16(cmap, 0);

    QByteArray head;
    put32(head, 0x00010000);
    put32(head, 0x00010000);
    put32(head, 0); // checksum adjustment, set below
    put32(head, 0x5F0F3CF5);
    put16(head, 0x000B);
    put16(head, kUnitsPerEm);
    for (int i = 0; i < 4; ++i) {
        put32(head, 0); // created, modified
    }
    put16(head, kLeft);
    put16(head, kBottom);
    put16(head, kRight);
    put16(head, kTop);
    put16(head, 0); // style
    put16(head, 8); // smallest readable size
    put16(head, 2);
    // Must agree with the 32-bit entries written to loca; short offsets would be 16-bit and
    // halved.
    put16(head, 1); // long offsets in loca
    put16(head, 0);

    QByteArray hhea;
    put32(hhea, 0x00010000);
    put16(hhea, 800);
    put16(hhea, -200);
    put16(hhea, 0);
    put16(hhea, kAdvance);
    put16(hhea, kLeft);
    // Smallest right bearing: 600 - 540 = 60.
    put16(hhea, kAdvance - kRight);
    put16(hhea, kRight);
    put16(hhea, 1);
    put16(hhea, 0);
    for (int i = 0; i < 6; ++i) {
        put16(hhea, 0);
    }
    // As many full metrics as glyphs, matching the advance and bearing pairs in hmtx.
    put16(hhea, glyphs);

    QByteArray maxp;
    put32(maxp, 0x00010000);
    put16(maxp, glyphs);
    put16(maxp, 8); // points
    put16(maxp, 2); // contours
    put16(maxp, 0);
    put16(maxp, 0);
    put16(maxp, 2); // zones
    for (int i = 0; i < 8; ++i) {
        put16(maxp, 0);
    }

    QByteArray post;
    // Version 3 carries no glyph names, so the table ends after its fixed fields.
    put32(post, 0x00030000);
    put32(post, 0);
    put16(post, -100);
    put16(post, 50);
    for (int i = 0; i < 5; ++i) {
        put32(post, 0);
    }

    QByteArray os2;
    put16(os2, 1);        // version
    put16(os2, kAdvance); // average width
    put16(os2, 400);      // weight
    put16(os2, 5);        // width class: normal
    put16(os2, 0);        // embedding: installable
    for (int i = 0; i < 10; ++i) {
        put16(os2, 0); // sub- and superscript, strikeout
    }
    put16(os2, 0);                    // family class
    os2.append(QByteArray(10, '\0')); // panose
    for (int i = 0; i < 4; ++i) {
        put32(os2, 0); // Unicode ranges
    }
    put32(os2, 0);    // vendor
    put16(os2, 0x40); // regular
    put16(os2, kFirstSlot);
    put16(os2, lastSlot);
    put16(os2, 800);
    put16(os2, -200);
    put16(os2, 0);
    put16(os2, 800);
    // The Windows descent is a positive distance below the baseline, unlike the -200 above and in
    // hhea.
    put16(os2, 200);
    put32(os2, 0); // code pages
    put32(os2, 0);

    QList<std::pair<QByteArray, QByteArray>> tables{
        {"OS/2", os2},  {"cmap", cmap}, {"glyf", glyf},
        {"head", head}, {"hhea", hhea}, {"hmtx", hmtx},
        {"loca", loca}, {"maxp", maxp}, {"name", nameTable(index)},
        {"post", post}};
    // The directory must be in tag order for readers that search it by halves; byte order puts
    // "OS/2" before the lower-case tags.
    std::sort(tables.begin(), tables.end());
    const int count = int(tables.size());
    // For the 10 tables this gives power 8 and log2 3, so the search fields are 128, 3 and 32.
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray font;
    put32(font, 0x00010000);
    put16(font, count);
    put16(font, power * 16);
    put16(font, log2);
    put16(font, count * 16 - power * 16);
    // The first table follows the directory: 12 + 16 * 10 = 172.
    quint32 offset = quint32(12 + 16 * count);
    qsizetype headOffset = 0;
    for (const auto& [tag, data] : tables) {
        font.append(tag);
        put32(font, checksum(data));
        put32(font, offset);
        put32(font, quint32(data.size()));
        if (tag == "head") {
            headOffset = offset;
        }
        // The directory holds the unpadded length, but the next table starts at a multiple of
        // four: 54 bytes take up 56. The loop below must pad alike and keep the same order.
        offset += quint32((data.size() + 3) & ~3);
    }
    for (const auto& [tag, data] : tables) {
        font.append(data);
        while (font.size() % 4) {
            font.append('\0');
        }
    }
    // Summed while the adjustment field is still zero, so that the finished file sums to
    // 0xB1B0AFBA. The field sits 8 bytes into head, after its version and revision.
    const quint32 adjustment = 0xB1B0AFBA - checksum(font);
    QByteArray adjusted;
    put32(adjusted, adjustment);
    font.replace(headOffset + 8, 4, adjusted);
    return font;
}
