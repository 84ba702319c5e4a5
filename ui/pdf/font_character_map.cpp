/*
 * Rewrites a font file's character map so that control characters and radicals no longer share a
 * glyph with an ordinary character. patched() finds the map through the table directory, drops the
 * aliases, appends a new map and points the directory entry at it. The byte readers and patched()
 * report damage by throwing, which withoutAliases() turns into a failure. A font with nothing to
 * drop comes back unchanged.
 */
#include "ui/pdf/font_character_map.h"

#include "ui/pdf/pdf_text_layer.h"

#include <QHash>
#include <QMap>

#include <stdexcept>

namespace {

quint32 be32(const QByteArray& data, qsizetype at) {
    if (at < 0 || at + 4 > data.size()) {
        throw std::runtime_error("font table out of range");
    }
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint16 be16(const QByteArray& data, qsizetype at) {
    if (at < 0 || at + 2 > data.size()) {
        throw std::runtime_error("font table out of range");
    }
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint16((p[0] << 8) | p[1]);
}

void put32(QByteArray& out, quint32 value) {
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

void put16(QByteArray& out, quint16 value) {
    out.append(char(value >> 8)).append(char(value));
}

// Code points whose glyph, when shared, belongs to another character.
bool isAliasRange(quint32 code) {
    // The control characters, then the CJK and Kangxi radicals; the upper bounds 0xA0 and 0x2FE0
    // are themselves ordinary.
    return code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0x2E80 && code < 0x2FE0);
}

// withoutAliases' work: throws std::runtime_error at the first table that runs past the file.
QByteArray patched(const QByteArray& font) {
    // The directory starts at byte 12 with 16 bytes per table: tag, checksum, offset, length.
    // Entry 3 is at byte 60.
    const quint16 tables = be16(font, 4);
    qsizetype cmapEntry = -1;
    for (quint16 t = 0; t < tables; ++t) {
        if (font.mid(12 + 16 * t, 4) == "cmap") {
            cmapEntry = 12 + 16 * t;
        }
    }
    if (cmapEntry < 0) {
        return font;
    }
    const qsizetype cmap = be32(font, cmapEntry + 8);
    const qsizetype length = be32(font, cmapEntry + 12);
    // Subtracting instead of adding keeps the test free of overflow; the first half ensures the
    // difference is not negative.
    if (cmap > font.size() || length > font.size() - cmap) {
        throw std::runtime_error("font table out of range");
    }
    const auto codes = PdfTextLayer::characterMap(QByteArrayView(font).sliced(cmap, length));
    if (!codes) {
        throw std::runtime_error("damaged character map");
    }
    if (codes->empty()) {
        return font;
    }
    // Sorted by code point, which the run building below and format 12 both need.
    QMap<quint32, quint16> map;
    for (const auto& [code, glyph] : *codes) {
        map.insert(code, glyph);
    }
    // An alias goes only if an ordinary character keeps its glyph; a radical that alone has its
    // glyph stays, or it could no longer be drawn.
    QHash<quint16, int> ordinaryUses;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!isAliasRange(it.key())) {
            ++ordinaryUses[it.value()];
        }
    }
    bool changed = false;
    for (auto it = map.begin(); it != map.end();) {
        if (isAliasRange(it.key()) && ordinaryUses.value(it.value()) > 0) {
            it = map.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (!changed) {
        return font;
    }
    // One format 12 subtable (Unicode full repertoire), under both Unicode platforms.
    QByteArray groups;
    quint32 count = 0;
    // Joins codes and glyphs that rise together: 65, 66, 67 on glyphs 36, 37, 38 become one group
    // (65, 67, 36). A gap in either starts a new group.
    for (auto it = map.cbegin(); it != map.cend();) {
        const quint32 start = it.key();
        const quint16 glyph = it.value();
        quint32 end = start;
        for (++it; it != map.cend() && it.key() == end + 1 && it.value() == glyph + (end + 1 - start); ++it) {
            ++end;
        }
        put32(groups, start);
        put32(groups, end);
        put32(groups, glyph);
        ++count;
    }
    QByteArray table;
    put16(table, 0);
    put16(table, 2);
    put16(table, 0); // Unicode, full repertoire
    put16(table, 4);
    // Both records share the subtable at byte 20, after the 4-byte header and two 8-byte records.
    put32(table, 20);
    put16(table, 3); // Windows, UCS-4
    put16(table, 10);
    put32(table, 20);
    put16(table, 12);
    put16(table, 0);
    put32(table, quint32(16 + groups.size()));
    put32(table, 0);
    put32(table, count);
    table.append(groups);
    while (table.size() % 4) {
        table.append('\0');
    }
    quint32 checksum = 0;
    // Reads whole words, so the table must be padded to four bytes first, or be32() would throw at
    // its end.
    for (qsizetype i = 0; i < table.size(); i += 4) {
        checksum += be32(table, i);
    }
    // The new map goes at the end; the directory entry points to it, the other tables stay.
    QByteArray patched = font;
    while (patched.size() % 4) {
        patched.append('\0');
    }
    const quint32 offset = quint32(patched.size());
    patched.append(table);
    QByteArray entry;
    put32(entry, checksum);
    put32(entry, offset);
    put32(entry, quint32(16 + groups.size() + 20));
    // Keeps the tag and replaces exactly 12 bytes, so no other table moves.
    patched.replace(cmapEntry + 4, 12, entry);
    return patched;
}

} // namespace

Result<QByteArray> FontCharacterMap::withoutAliases(const QByteArray& font) {
    // The byte readers throw where a table runs past the file: the parse ends here, and so does the throw.
    try {
        return patched(font);
    } catch (const std::runtime_error& error) {
        return Result<QByteArray>::failure(QString::fromUtf8(error.what()));
    }
}
