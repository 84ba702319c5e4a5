#include "ui/pdf/pdf_text_layer.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace PdfTextLayer {

namespace {

// --- Font tables ---------------------------------------------------------------------------------

// Big-endian reads within one table; a read out of range gives 0 and marks the table damaged.
class Reader {
public:
    explicit Reader(QByteArrayView data)
        : m_data(data) {}

    quint16 u16(qsizetype at) {
        if (at < 0 || at > m_data.size() - 2) {
            m_ok = false;
            return 0;
        }
        const auto* p = reinterpret_cast<const uchar*>(m_data.data() + at);
        return quint16((p[0] << 8) | p[1]);
    }
    quint32 u32(qsizetype at) { return (quint32(u16(at)) << 16) | u16(at + 2); }
    bool ok() const { return m_ok; }
    qsizetype size() const { return m_data.size(); }

private:
    QByteArrayView m_data;
    bool m_ok = true;
};

// More code points or substitutions than any font has: a table claiming them is damaged.
constexpr qsizetype kEntryLimit = 4 * 0x110000;
// The longest text a glyph is given: far more than any ligature or conjunct stands for, and a
// bound on ligatures made of ligatures in a damaged table.
constexpr qsizetype kTextLimit = 64;

using CodeMap = std::vector<std::pair<char32_t, quint16>>;

bool readFormat4(Reader& r, qsizetype at, CodeMap* map) {
    const int doubled = r.u16(at + 6);
    const int segments = doubled / 2;
    const qsizetype ends = at + 14;
    const qsizetype starts = ends + doubled + 2;
    const qsizetype deltas = starts + doubled;
    const qsizetype ranges = deltas + doubled;
    for (int s = 0; s < segments && r.ok(); ++s) {
        const quint32 end = r.u16(ends + 2 * s);
        const quint32 start = r.u16(starts + 2 * s);
        const quint16 delta = r.u16(deltas + 2 * s);
        const quint16 rangeOffset = r.u16(ranges + 2 * s);
        for (quint32 code = start; code <= end && code != 0xFFFF && r.ok(); ++code) {
            quint16 glyph = 0;
            if (rangeOffset == 0) {
                glyph = quint16(code + delta);
            } else {
                glyph = r.u16(ranges + 2 * s + rangeOffset + 2 * (code - start));
                glyph = glyph ? quint16(glyph + delta) : 0;
            }
            if (glyph) {
                map->emplace_back(code, glyph);
            }
        }
    }
    return r.ok();
}

bool readFormat12(Reader& r, qsizetype at, CodeMap* map) {
    const quint32 groups = r.u32(at + 12);
    if (!r.ok() || qsizetype(groups) > (r.size() - at - 16) / 12) {
        return false;
    }
    for (quint32 g = 0; g < groups; ++g) {
        const quint32 start = r.u32(at + 16 + 12 * qsizetype(g));
        const quint32 end = r.u32(at + 20 + 12 * qsizetype(g));
        const quint32 glyph = r.u32(at + 24 + 12 * qsizetype(g));
        if (end < start || end > 0x10FFFF || qsizetype(map->size()) + (end - start) > kEntryLimit) {
            return false;
        }
        for (quint32 code = start; code <= end; ++code) {
            const quint32 id = glyph + (code - start);
            if (id != 0 && id <= 0xFFFF) {
                map->emplace_back(code, quint16(id));
            }
        }
    }
    return r.ok();
}

// The glyphs a Coverage table lists, by coverage index.
bool readCoverage(Reader& r, qsizetype at, std::vector<quint16>* glyphs) {
    glyphs->clear();
    const quint16 format = r.u16(at);
    if (format == 1) {
        const quint16 count = r.u16(at + 2);
        for (int i = 0; i < count && r.ok(); ++i) {
            glyphs->push_back(r.u16(at + 4 + 2 * i));
        }
    } else if (format == 2) {
        const quint16 ranges = r.u16(at + 2);
        for (int i = 0; i < ranges && r.ok(); ++i) {
            const quint16 start = r.u16(at + 4 + 6 * i);
            const quint16 end = r.u16(at + 6 + 6 * i);
            const quint16 index = r.u16(at + 8 + 6 * i);
            if (end < start) {
                return false;
            }
            if (glyphs->size() < size_t(index) + (end - start) + 1) {
                glyphs->resize(size_t(index) + (end - start) + 1, 0);
            }
            for (int g = start; g <= end; ++g) {
                (*glyphs)[size_t(index) + size_t(g - start)] = quint16(g);
            }
        }
    } else {
        return false;
    }
    return r.ok();
}

// What a font's substitutions make of which glyphs.
struct Substitutions {
    // One glyph for another: single, alternate and reverse chaining substitutions, and the first
    // glyph a multiple substitution puts in the place of one.
    std::vector<std::pair<quint16, quint16>> single;
    // Several glyphs into one.
    std::vector<std::pair<std::vector<quint16>, quint16>> ligatures;

    qsizetype size() const { return qsizetype(single.size() + ligatures.size()); }
};

bool readSubtable(Reader& r, int type, qsizetype at, Substitutions* out, bool extended) {
    std::vector<quint16> covered;
    if (type == 7) {
        const int inner = r.u16(at + 2);
        return extended || inner == 7 ? false
                                      : readSubtable(r, inner, at + qsizetype(r.u32(at + 4)), out, true);
    }
    if (type < 1 || type > 8 || type == 5 || type == 6) {
        return r.ok(); // contextual lookups only name other lookups, which are read as they come
    }
    const quint16 format = r.u16(at);
    if (!readCoverage(r, at + r.u16(at + 2), &covered)) {
        return false;
    }
    const size_t count = covered.size();
    switch (type) {
    case 1:
        if (format == 1) {
            const quint16 delta = r.u16(at + 4);
            for (quint16 glyph : covered) {
                out->single.emplace_back(glyph, quint16(glyph + delta));
            }
        } else if (format == 2) {
            const size_t substitutes = std::min<size_t>(r.u16(at + 4), count);
            for (size_t i = 0; i < substitutes; ++i) {
                out->single.emplace_back(covered[i], r.u16(at + 6 + 2 * qsizetype(i)));
            }
        }
        break;
    case 2:
    case 3: {
        const size_t sets = std::min<size_t>(r.u16(at + 4), count);
        for (size_t i = 0; i < sets && r.ok(); ++i) {
            const qsizetype set = at + r.u16(at + 6 + 2 * qsizetype(i));
            const int glyphs = r.u16(set);
            // A multiple substitution's first glyph stands in for the one it replaces; each
            // alternate does.
            for (int g = 0; g < (type == 2 ? std::min(glyphs, 1) : glyphs); ++g) {
                out->single.emplace_back(covered[i], r.u16(set + 2 + 2 * g));
            }
        }
        break;
    }
    case 4: {
        const size_t sets = std::min<size_t>(r.u16(at + 4), count);
        for (size_t i = 0; i < sets && r.ok(); ++i) {
            const qsizetype set = at + r.u16(at + 6 + 2 * qsizetype(i));
            const int ligatures = r.u16(set);
            for (int l = 0; l < ligatures && r.ok(); ++l) {
                const qsizetype ligature = set + r.u16(set + 2 + 2 * l);
                const quint16 glyph = r.u16(ligature);
                const int components = r.u16(ligature + 2);
                std::vector<quint16> from{covered[i]};
                for (int c = 1; c < components; ++c) {
                    from.push_back(r.u16(ligature + 4 + 2 * (c - 1)));
                }
                out->ligatures.emplace_back(std::move(from), glyph);
            }
        }
        break;
    }
    case 8: {
        qsizetype p = at + 4;
        p += 2 + 2 * qsizetype(r.u16(p)); // backtrack coverages
        p += 2 + 2 * qsizetype(r.u16(p)); // lookahead coverages
        const size_t substitutes = std::min<size_t>(r.u16(p), count);
        for (size_t i = 0; i < substitutes; ++i) {
            out->single.emplace_back(covered[i], r.u16(p + 2 + 2 * qsizetype(i)));
        }
        break;
    }
    default:
        break;
    }
    return r.ok() && out->size() < kEntryLimit;
}

// Every substitution of the GSUB table; nothing when it is damaged.
Substitutions readSubstitutions(QByteArrayView gsub) {
    Substitutions all;
    if (gsub.isEmpty()) {
        return all;
    }
    Reader r(gsub);
    const qsizetype list = r.u16(8);
    const int lookups = r.u16(list);
    for (int l = 0; l < lookups && r.ok(); ++l) {
        const qsizetype lookup = list + r.u16(list + 2 + 2 * l);
        const int type = r.u16(lookup);
        const int subtables = r.u16(lookup + 4);
        for (int s = 0; s < subtables && r.ok(); ++s) {
            if (!readSubtable(r, type, lookup + r.u16(lookup + 6 + 2 * s), &all, false)) {
                return {};
            }
        }
    }
    return r.ok() ? all : Substitutions();
}

// Ligatures and contextual forms the Unicode standard encodes for compatibility only (the
// Alphabetic and Arabic Presentation Forms): fonts map them to the glyphs their substitutions
// make, but the text is what they are made of.
bool isPresentationForm(char32_t code) {
    return (code >= 0xFB00 && code <= 0xFDFF) || (code >= 0xFE70 && code <= 0xFEFC);
}

bool isControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// --- ToUnicode maps ------------------------------------------------------------------------------

// Object number to byte offset, from the table that `startxref` points at.
QHash<int, qsizetype> crossReferences(const QByteArray& pdf, qsizetype* tableAt) {
    QHash<int, qsizetype> offsets;
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0) {
        return offsets;
    }
    bool ok = false;
    const qsizetype table = pdf.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || table < 0 || table >= pdf.size() || !pdf.mid(table).startsWith("xref")) {
        return offsets;
    }
    *tableAt = table;
    qsizetype at = table + 4;
    static const QRegularExpression section(QStringLiteral("^\\s*(\\d+) (\\d+)\\s*\\n"));
    for (;;) {
        const QString head = QString::fromLatin1(pdf.mid(at, 32));
        const auto match = section.match(head);
        if (!match.hasMatch()) {
            break;
        }
        const int first = match.captured(1).toInt();
        const int count = match.captured(2).toInt();
        at += match.capturedLength(0);
        for (int i = 0; i < count; ++i, at += 20) {
            const QByteArray entry = pdf.mid(at, 20);
            if (entry.size() < 18) {
                return {};
            }
            if (entry.at(17) == 'n') {
                offsets.insert(first + i, entry.left(10).toLongLong());
            }
        }
    }
    return offsets;
}

// The dictionary text of the object at `offset` (up to its stream or its end).
QByteArray dictionaryAt(const QByteArray& pdf, qsizetype offset) {
    qsizetype end = pdf.indexOf("endobj", offset);
    const qsizetype stream = pdf.indexOf("stream", offset);
    if (stream >= 0 && (end < 0 || stream < end)) {
        end = stream;
    }
    return end < 0 ? QByteArray() : pdf.mid(offset, end - offset);
}

QByteArray streamAt(const QByteArray& pdf, qsizetype offset) {
    static const QRegularExpression length(QStringLiteral("/Length (\\d+)"));
    const QByteArray dictionary = dictionaryAt(pdf, offset);
    const auto match = length.match(QString::fromLatin1(dictionary));
    if (!match.hasMatch()) {
        return {};
    }
    qsizetype at = offset + dictionary.size() + 6; // past "stream"
    if (pdf.mid(at, 2) == "\r\n") {
        at += 2;
    } else if (pdf.mid(at, 1) == "\n") {
        at += 1;
    }
    return pdf.mid(at, match.captured(1).toLongLong());
}

QString unitsFromHex(const QString& hex) {
    QString text;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
        text += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
    }
    return text;
}

QByteArray hexOf(const QString& text) {
    QByteArray hex;
    for (QChar c : text) {
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    }
    return hex;
}

// Glyph (CID) to text, from the bfrange and bfchar entries of a ToUnicode map.
QMap<int, QString> readToUnicode(const QByteArray& cmap) {
    QMap<int, QString> map;
    const QString text = QString::fromLatin1(cmap);
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression hexString(QStringLiteral("<([0-9A-Fa-f]*)>"));
    static const QRegularExpression block(QStringLiteral("beginbf(range|char)(.*?)endbf(range|char)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto blocks = block.globalMatch(text); blocks.hasNext();) {
        const auto b = blocks.next();
        const QString body = b.captured(2);
        if (b.captured(1) == QLatin1String("char")) {
            for (auto it = single.globalMatch(body); it.hasNext();) {
                const auto m = it.next();
                map.insert(m.captured(1).toInt(nullptr, 16), unitsFromHex(m.captured(2)));
            }
            continue;
        }
        for (auto it = range.globalMatch(body); it.hasNext();) {
            const auto m = it.next();
            const int first = m.captured(1).toInt(nullptr, 16);
            const int last = m.captured(2).toInt(nullptr, 16);
            if (!m.captured(4).isEmpty()) {
                // Consecutive glyphs, consecutive characters: the last unit counts up.
                QString start = unitsFromHex(m.captured(4));
                for (int cid = first; cid <= last && !start.isEmpty(); ++cid) {
                    map.insert(cid, start);
                    start.back() = QChar(char16_t(start.back().unicode() + 1));
                }
            } else {
                int cid = first;
                for (auto each = hexString.globalMatch(m.captured(5)); each.hasNext() && cid <= last; ++cid) {
                    map.insert(cid, unitsFromHex(each.next().captured(1)));
                }
            }
        }
    }
    return map;
}

QByteArray writeToUnicode(const QList<QString>& text) {
    QByteArray out = "/CIDInit /ProcSet findresource begin\n"
                     "12 dict begin\n"
                     "begincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n"
                     "/CMapType 2 def\n"
                     "1 begincodespacerange\n"
                     "<0000> <FFFF>\n"
                     "endcodespacerange\n";
    QList<QByteArray> entries;
    for (qsizetype cid = 1; cid < text.size() && cid <= 0xFFFF; ++cid) {
        if (!text[cid].isEmpty()) {
            entries.append("<" + QByteArray::number(cid, 16).rightJustified(4, '0').toUpper() + "> <" +
                           hexOf(text[cid].left(256)) + ">\n");
        }
    }
    for (qsizetype i = 0; i < entries.size(); i += 100) { // at most 100 entries a block
        const qsizetype n = std::min<qsizetype>(100, entries.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k) {
            out += entries[k];
        }
        out += "endbfchar\n";
    }
    out += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
    return out;
}

QString qtText(char16_t character) {
    return character ? QString(QChar(character)) : QString();
}

// Whether Qt wrote `map` for the glyphs `font` says its CIDs are: every entry the character
// Qt gives that glyph, and an entry for every glyph Qt gives one.
bool agrees(const FontText& font, const QMap<int, QString>& map) {
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key() == 0) {
            continue; // .notdef
        }
        if (it.key() >= font.qtCharacters.size() || it.value() != qtText(font.qtCharacters[it.key()])) {
            return false;
        }
    }
    for (qsizetype cid = 1; cid < font.qtCharacters.size(); ++cid) {
        if (font.qtCharacters[cid] != 0 && !map.contains(int(cid))) {
            return false;
        }
    }
    return true;
}

bool needsNewMap(const FontText& font) {
    for (qsizetype cid = 1; cid < font.text.size() && cid < font.qtCharacters.size(); ++cid) {
        if (font.text[cid] != qtText(font.qtCharacters[cid])) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<CodeMap> characterMap(QByteArrayView cmap) {
    Reader r(cmap);
    // The best Unicode subtable: full repertoire (format 12) before BMP only (format 4).
    qsizetype best = -1;
    int bestScore = 0;
    const quint16 subtables = r.u16(2);
    for (quint16 i = 0; i < subtables && r.ok(); ++i) {
        const quint16 platform = r.u16(4 + 8 * i);
        const quint16 encoding = r.u16(6 + 8 * i);
        const qsizetype at = r.u32(8 + 8 * i);
        const quint16 format = r.u16(at);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const int score = !unicode ? 0 : format == 12 ? 2 : format == 4 ? 1 : 0;
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    if (!r.ok()) {
        return std::nullopt;
    }
    CodeMap map;
    if (best < 0) {
        return map;
    }
    if (!(bestScore == 2 ? readFormat12(r, best, &map) : readFormat4(r, best, &map))) {
        return std::nullopt;
    }
    std::stable_sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return map;
}

GlyphText GlyphText::read(QByteArrayView cmap, QByteArrayView gsub, QByteArrayView maxp) {
    GlyphText glyphs;
    const std::optional<CodeMap> codes = characterMap(cmap);
    Reader counts(maxp);
    int count = counts.u16(4);
    if (!counts.ok() || count == 0) {
        count = 0x10000;
    }
    glyphs.m_qt.assign(size_t(count), 0);
    glyphs.m_text.assign(size_t(count), QString());
    if (!codes) {
        return glyphs;
    }
    // Each glyph's own character: an ordinary one before a control character sharing its glyph,
    // and either before a presentation form, whose glyph gets its text from what it is made of.
    std::vector<char32_t> own(size_t(count), 0);
    std::vector<quint8> rank(size_t(count), 3);
    bool hasTab = false;
    quint16 space = 0;
    for (const auto& [code, glyph] : *codes) {
        if (glyph >= count) {
            continue;
        }
        if (code <= 0xFFFF && glyphs.m_qt[glyph] == 0) {
            glyphs.m_qt[glyph] = char16_t(code);
        }
        hasTab = hasTab || code == 0x09;
        if (code == 0x20) {
            space = glyph;
        }
        const quint8 r = isPresentationForm(code) ? 2 : isControl(code) ? 1 : 0;
        if (r < rank[glyph]) {
            rank[glyph] = r;
            own[glyph] = code;
        }
    }
    // Qt's font engine draws a tab the font has no glyph for with the space, and so looks the
    // space up as the tab.
    if (!hasTab && space != 0) {
        glyphs.m_qt[space] = 0x09;
    }
    std::vector<QString>& text = glyphs.m_text;
    for (int g = 0; g < count; ++g) {
        if (rank[size_t(g)] < 2) {
            text[size_t(g)] = QString::fromUcs4(&own[size_t(g)], 1);
        }
    }
    const Substitutions substitutions = readSubstitutions(gsub);
    const auto derive = [&] {
        // Each glyph gets the first text its substitutions give it; later rounds reach glyphs
        // made from glyphs made by others.
        for (int round = 0; round < 32; ++round) {
            bool changed = false;
            for (const auto& [from, to] : substitutions.single) {
                if (to < count && from < count && text[to].isEmpty() && !text[from].isEmpty()) {
                    text[to] = text[from];
                    changed = true;
                }
            }
            for (const auto& [from, to] : substitutions.ligatures) {
                if (to >= count || !text[to].isEmpty()) {
                    continue;
                }
                QString made;
                bool known = true;
                for (quint16 component : from) {
                    known = known && component < count && !text[component].isEmpty();
                    if (known) {
                        made += text[component];
                    }
                }
                if (known && made.size() <= kTextLimit) {
                    text[to] = made;
                    changed = true;
                }
            }
            if (!changed) {
                break;
            }
        }
    };
    derive();
    // A presentation form no substitution accounts for stands for what it decomposes to.
    bool decomposed = false;
    for (int g = 0; g < count; ++g) {
        if (rank[size_t(g)] == 2 && text[size_t(g)].isEmpty()) {
            text[size_t(g)] = QString::fromUcs4(&own[size_t(g)], 1).normalized(QString::NormalizationForm_KC);
            decomposed = true;
        }
    }
    if (decomposed) {
        derive();
    }
    return glyphs;
}

QString GlyphText::text(quint32 glyph) const {
    return glyph < m_text.size() ? m_text[glyph] : QString();
}

char16_t GlyphText::qtCharacter(quint32 glyph) const {
    return glyph < m_qt.size() ? m_qt[glyph] : 0;
}

QByteArray withText(const QByteArray& pdf, const QList<FontText>& fonts) {
    QList<const FontText*> needed;
    for (const FontText& font : fonts) {
        if (needsNewMap(font)) {
            needed.append(&font);
        }
    }
    if (needed.isEmpty()) {
        return pdf;
    }
    qsizetype table = -1;
    const QHash<int, qsizetype> offsets = crossReferences(pdf, &table);
    if (offsets.isEmpty()) {
        return {};
    }
    // The document's Type0 fonts: their names and the maps Qt wrote for them.
    struct DocumentFont {
        QByteArray name;
        int toUnicode = -1;
        QMap<int, QString> map;
    };
    QList<DocumentFont> documentFonts;
    static const QRegularExpression baseFont(
        QStringLiteral("/BaseFont\\s*/(?:[A-Z]{6}\\+)?([^\\s/<>\\[\\]()]+)"));
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    QList<int> objects = offsets.keys();
    std::sort(objects.begin(), objects.end());
    for (int object : objects) {
        const QString dictionary = QString::fromLatin1(dictionaryAt(pdf, offsets.value(object)));
        if (!dictionary.contains(QLatin1String("/Type0"))) {
            continue;
        }
        const auto name = baseFont.match(dictionary);
        const auto reference = toUnicode.match(dictionary);
        const int map = reference.hasMatch() ? reference.captured(1).toInt() : -1;
        if (!name.hasMatch() || !offsets.contains(map)) {
            continue;
        }
        documentFonts.append(
            DocumentFont{name.captured(1).toLatin1(), map, readToUnicode(streamAt(pdf, offsets.value(map)))});
    }
    // Each font of the export is the one font of the document whose map agrees with it; where
    // several do, the one of its name.
    QMap<int, QByteArray> replaced;
    for (const FontText* font : needed) {
        QList<const DocumentFont*> candidates;
        for (const DocumentFont& each : documentFonts) {
            if (agrees(*font, each.map)) {
                candidates.append(&each);
            }
        }
        if (candidates.size() > 1) {
            candidates.removeIf(
                [font](const DocumentFont* each) { return each->name != font->postScriptName; });
        }
        if (candidates.size() == 1 && !replaced.contains(candidates.first()->toUnicode)) {
            replaced.insert(candidates.first()->toUnicode, writeToUnicode(font->text));
        }
    }
    if (replaced.isEmpty()) {
        return pdf;
    }
    // The update: the new objects under their old numbers, their table, and a
    // trailer that carries over the old one and points back at its table.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype open = pdf.indexOf("<<", trailerAt);
    const qsizetype close = pdf.lastIndexOf(">>");
    if (trailerAt < 0 || open < 0 || close < open) {
        return {};
    }
    // Qt writes a single table, so its trailer has no /Prev of its own to drop.
    const QByteArray trailer = pdf.mid(open + 2, close - open - 2);
    QByteArray out = pdf;
    if (!out.endsWith('\n')) {
        out += '\n';
    }
    QMap<int, qsizetype> written;
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it) {
        written.insert(it.key(), out.size());
        out += QByteArray::number(it.key()) + " 0 obj\n<< /Length " + QByteArray::number(it.value().size()) +
               " >>\nstream\n" + it.value() + "\nendstream\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n";
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        out += QByteArray::number(it.key()) + " 1\n" +
               QByteArray::number(it.value()).rightJustified(10, '0') + " 00000 n \n";
    }
    out += "trailer\n<<" + trailer.trimmed() + "\n/Prev " + QByteArray::number(table) + "\n>>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace PdfTextLayer
