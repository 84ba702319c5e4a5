#include "ui/storage/pdf_export.h"

#include "ui/storage/missing_glyph_font.h"
#include "ui/storage/pdf_compact.h"
#include "ui/storage/pdf_text_layer.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <stdexcept>
#include <utility>

namespace {

const QString kLatin = QStringLiteral("assets/font/Roboto-Black.ttf");
const QString kHangul = QStringLiteral("assets/font/NanumGothic.ttf");
const QString kHanKana = QStringLiteral("assets/font/DroidSansFallbackFull.ttf");

struct LoadedFont {
    QString family;
    QString style;
    QByteArray data;
};

// Families and styles of the fonts registered so far, by asset path.
QHash<QString, LoadedFont>& loadedFonts() {
    static QHash<QString, LoadedFont> fonts;
    return fonts;
}

// --- character map clean-up ---------------------------------------------------
//
// Qt's PDF writer tells readers which character each glyph stands for by looking
// the glyph up in the font's character map from code point 0 upwards, and takes
// the first hit. Where a font maps a control character or a CJK radical to the
// same glyph as an ordinary character (NanumGothic draws U+0001 with its space,
// Droid Sans Fallback draws the Kangxi radical U+2F47 with 日), the PDF then
// reads back with the wrong character. Such aliases are taken out of the map, so
// the one character left for the glyph is the ordinary one.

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
    return code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0x2E80 && code < 0x2FE0);
}

// The code point to glyph map of a format 4 or format 12 subtable at `at`.
QMap<quint32, quint16> readCmapSubtable(const QByteArray& font, qsizetype at) {
    QMap<quint32, quint16> map;
    const quint16 format = be16(font, at);
    if (format == 4) {
        const int segments = be16(font, at + 6) / 2;
        const qsizetype ends = at + 14;
        const qsizetype starts = ends + 2 * segments + 2;
        const qsizetype deltas = starts + 2 * segments;
        const qsizetype ranges = deltas + 2 * segments;
        for (int s = 0; s < segments; ++s) {
            const quint32 end = be16(font, ends + 2 * s);
            const quint32 start = be16(font, starts + 2 * s);
            const quint16 delta = be16(font, deltas + 2 * s);
            const quint16 rangeOffset = be16(font, ranges + 2 * s);
            for (quint32 code = start; code <= end && code != 0xFFFF; ++code) {
                quint16 glyph = 0;
                if (rangeOffset == 0) {
                    glyph = quint16(code + delta);
                } else {
                    glyph = be16(font, ranges + 2 * s + rangeOffset + 2 * (code - start));
                    glyph = glyph ? quint16(glyph + delta) : 0;
                }
                if (glyph) {
                    map.insert(code, glyph);
                }
            }
        }
    } else if (format == 12) {
        const quint32 groups = be32(font, at + 12);
        for (quint32 g = 0; g < groups; ++g) {
            const quint32 start = be32(font, at + 16 + 12 * g);
            const quint32 end = be32(font, at + 20 + 12 * g);
            const quint32 glyph = be32(font, at + 24 + 12 * g);
            if (end < start || end - start > 0x10FFFF) {
                throw std::runtime_error("bad character map group");
            }
            for (quint32 code = start; code <= end; ++code) {
                map.insert(code, quint16(glyph + (code - start)));
            }
        }
    }
    return map;
}

// The font with aliased control characters and radicals taken out of its
// character map; the font itself when it has none. Throws on a damaged font.
QByteArray withoutAliases(const QByteArray& font) {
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
    // The best Unicode subtable: full repertoire (format 12) before BMP only (format 4).
    qsizetype best = -1;
    int bestScore = 0;
    const quint16 subtables = be16(font, cmap + 2);
    for (quint16 i = 0; i < subtables; ++i) {
        const quint16 platform = be16(font, cmap + 4 + 8 * i);
        const quint16 encoding = be16(font, cmap + 6 + 8 * i);
        const qsizetype at = cmap + be32(font, cmap + 8 + 8 * i);
        const quint16 format = be16(font, at);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const int score = !unicode ? 0 : format == 12 ? 2 : format == 4 ? 1 : 0;
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    if (best < 0) {
        return font;
    }
    QMap<quint32, quint16> map = readCmapSubtable(font, best);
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
    patched.replace(cmapEntry + 4, 12, entry);
    return patched;
}

LoadedFont loadAsset(const QString& asset) {
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const auto known = loadedFonts().constFind(asset);
    if (known != loadedFonts().constEnd()) {
        return *known;
    }
    QFile file(QStringLiteral(":/") + asset);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(("cannot read the font " + asset + ": " + file.errorString()).toStdString());
    }
    QByteArray data;
    try {
        data = withoutAliases(file.readAll());
    } catch (const std::exception& error) {
        throw std::runtime_error(("damaged font " + asset + ": " + error.what()).toStdString());
    }
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        throw std::runtime_error(("not a usable TrueType font: " + asset).toStdString());
    }
    // The bundled Roboto is the Black face; ask for that face by name so that a
    // regular Roboto installed on the system is not taken in its place.
    const QStringList styles = QFontDatabase::styles(families.first());
    LoadedFont loaded{families.first(),
                      asset == kLatin && styles.contains(QStringLiteral("Black")) ? QStringLiteral("Black")
                                                                                  : QString(),
                      data};
    loadedFonts().insert(asset, loaded);
    return loaded;
}

// Line breaks inside a piece break the line; QTextLayout only breaks on U+2028.
QString withLineSeparators(QString text) {
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator) {
            c = QChar::LineSeparator;
        }
    }
    return text;
}

} // namespace

QString PdfExport::fontAssetFor(const QString& langId) {
    if (langId == QLatin1String("ko-KR")) {
        return kHangul;
    }
    if (langId == QLatin1String("zh-CN") || langId == QLatin1String("zh-TW") ||
        langId == QLatin1String("zh-HK") || langId == QLatin1String("ja-JP")) {
        return kHanKana;
    }
    return kLatin;
}

QStringList PdfExport::fontAssetsInOrder(const QString& langId) {
    const QString first = fontAssetFor(langId);
    QStringList order{first};
    for (const QString& asset : {kLatin, kHangul, kHanKana}) {
        if (asset != first) {
            order.append(asset);
        }
    }
    return order;
}

PdfExport::Fonts PdfExport::loadFonts(const QString& langId) {
    Fonts fonts;
    for (const QString& asset : fontAssetsInOrder(langId)) {
        const LoadedFont loaded = loadAsset(asset);
        QFont font(loaded.family);
        // By style name: a regular Roboto installed on the system must not stand in for the bundled Black.
        if (!loaded.style.isEmpty()) {
            font.setStyleName(loaded.style);
        }
        font.setPointSizeF(kPointSize);
        font.setKerning(true);
        fonts.fonts.append(font);
        fonts.data.append(loaded.data);
    }
    // Registered once per process, like the bundled fonts.
    static const bool boxesRegistered =
        QFontDatabase::addApplicationFontFromData(MissingGlyphFont::build()) >= 0;
    if (!boxesRegistered) {
        throw std::runtime_error("cannot register the missing-glyph font");
    }
    fonts.missingGlyphs = QFont(MissingGlyphFont::familyName());
    fonts.missingGlyphs.setPointSizeF(kPointSize);
    return fonts;
}

namespace {

// Characters nothing is drawn for (controls, format characters such as the zero
// width joiner, variation selectors, white space): they stay in the run they are in.
bool drawsNothing(char32_t code) {
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0xE0100 && code <= 0xE01EF) ||
               (code >= 0x180B && code <= 0x180F) || code == 0x034F;
    }
}

bool isPrivateUse(char32_t code) {
    return code >= 0xE000 && code <= 0xF8FF;
}

// Whether Qt finds a glyph for `code`, in `font` or a system font it falls back to.
bool someFontDraws(char32_t code, const QFont& font) {
    QTextLayout probe(QString::fromUcs4(&code, 1), font);
    probe.beginLayout();
    probe.createLine();
    probe.endLayout();
    const QList<QGlyphRun> runs = probe.glyphRuns();
    for (const QGlyphRun& run : runs) {
        if (run.glyphIndexes().contains(0)) {
            return false;
        }
    }
    return !runs.isEmpty();
}

// A stretch of a piece's text set in one font: an index into the bundled fonts, or
// one past them for the missing-glyph boxes.
struct FontRun {
    int start = 0;
    int length = 0;
    int font = 0;
};

// A piece as it is to be drawn: its text and the font of each stretch.
struct LaidText {
    QString text;
    QList<FontRun> runs;
};

// One line's glyphs in one font, positioned as the layout placed them.
struct PlacedRun {
    int font = 0;
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

struct PlacedLine {
    qreal y = 0;
    qreal height = 0;
    QList<PlacedRun> runs;
};

// A piece broken into lines; or, when a system font had to draw part of it, the
// piece itself, to be laid out again where it is drawn.
struct PlacedPiece {
    QList<PlacedLine> lines;
    std::optional<LaidText> needsSystemFont;
};

// The text as drawn, and its runs by font. Characters that go into a box of the
// missing-glyph font are drawn as their slot's code point; the slots and what
// they stand for are kept across the pieces of one document.
class DrawnText {
public:
    DrawnText(const QList<QRawFont>& coverage, const PdfExport::Fonts& fonts)
        : m_coverage(coverage)
        , m_fonts(fonts) {}

    QString text;
    QList<FontRun> runs;
    // Slot code point to the text it stands for.
    QHash<char16_t, QString> slotText;

    void lay(const QString& piece) {
        text.clear();
        runs.clear();
        int current = 0;
        for (qsizetype i = 0; i < piece.size();) {
            char32_t code = piece.at(i).unicode();
            qsizetype length = 1;
            if (piece.at(i).isHighSurrogate() && i + 1 < piece.size() && piece.at(i + 1).isLowSurrogate()) {
                code = QChar::surrogateToUcs4(piece.at(i), piece.at(i + 1));
                length = 2;
            }
            const QString character = piece.mid(i, length);
            i += length;
            if (drawsNothing(code)) {
                // White space stays in the font before it when that font has it too.
                if (!m_coverage[current].supportsCharacter(code)) {
                    current = firstHaving(code).value_or(current);
                }
                append(character, current);
                continue;
            }
            if (code <= 0xFFFF) {
                if (const std::optional<int> font = firstHaving(code)) {
                    current = *font;
                    append(character, current);
                    continue;
                }
                if (!isPrivateUse(code) && drawnBySystem(code)) {
                    append(character, current);
                    continue;
                }
            }
            if (const std::optional<char16_t> box = slotFor(code, character)) {
                append(QString(QChar(*box)), missingGlyphsIndex());
            } else {
                append(character, current); // more distinct characters than boxes
            }
        }
    }

private:
    std::optional<int> firstHaving(char32_t code) const {
        for (int f = 0; f < m_coverage.size(); ++f) {
            if (m_coverage[f].supportsCharacter(code)) {
                return f;
            }
        }
        return std::nullopt;
    }

    bool drawnBySystem(char32_t code) {
        const auto known = m_systemDraws.constFind(code);
        if (known != m_systemDraws.constEnd()) {
            return *known;
        }
        const bool draws = someFontDraws(code, m_fonts.fonts.first());
        m_systemDraws.insert(code, draws);
        return draws;
    }

    std::optional<char16_t> slotFor(char32_t code, const QString& character) {
        const auto known = m_slots.constFind(code);
        if (known != m_slots.constEnd()) {
            return *known;
        }
        if (m_slots.size() >= MissingGlyphFont::kSlots) {
            return std::nullopt;
        }
        const auto slot = char16_t(MissingGlyphFont::kFirstSlot + m_slots.size());
        m_slots.insert(code, slot);
        slotText.insert(slot, character);
        return slot;
    }

    int missingGlyphsIndex() const { return int(m_fonts.fonts.size()); }

    void append(const QString& drawn, int font) {
        const int start = int(text.size());
        text += drawn;
        if (!runs.isEmpty() && runs.last().font == font) {
            runs.last().length += int(drawn.size());
            return;
        }
        runs.append(FontRun{start, int(drawn.size()), font});
    }

    const QList<QRawFont>& m_coverage;
    const PdfExport::Fonts& m_fonts;
    QHash<char32_t, char16_t> m_slots;
    QHash<char32_t, bool> m_systemDraws;
};

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

} // namespace

QString PdfExport::withoutLeadingWhiteSpace(const QString& piece) {
    qsizetype at = 0;
    while (at < piece.size() && piece.at(at).isSpace() && !isLineBreak(piece.at(at))) {
        ++at;
    }
    // The piece starts a line anyway: the break that ended the sentence before is that line's start.
    if (piece.mid(at, 2) == QLatin1String("\r\n")) {
        at += 2;
    } else if (at < piece.size() && isLineBreak(piece.at(at))) {
        ++at;
    }
    return piece.mid(at);
}

namespace {

// Pieces laid out per task: enough to outweigh handing them over, few enough that
// drawing can start soon and both cores stay busy to the end.
constexpr qsizetype kPiecesPerTask = 32;

QTextOption pageTextOption() {
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The fonts in font-index order, the missing-glyph boxes last, each resolved for
// the page's resolution.
QList<QFont> deviceFonts(const PdfExport::Fonts& fonts, const QPaintDevice* device) {
    QList<QFont> resolved;
    for (const QFont& font : fonts.fonts) {
        resolved.append(QFont(font, device));
    }
    resolved.append(QFont(fonts.missingGlyphs, device));
    return resolved;
}

// Copies that share nothing with `fonts`: a font caches the engines of the thread
// that used it last, so each thread lays out with fonts of its own.
QList<QFont> unsharedCopies(const QList<QFont>& fonts) {
    QList<QFont> copies;
    for (const QFont& font : fonts) {
        QFont copy(font);
        copy.setPointSizeF(font.pointSizeF()); // detaches
        copies.append(copy);
    }
    return copies;
}

void layOut(QTextLayout& layout, const LaidText& piece, const QList<QFont>& fonts, qreal width) {
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(piece.runs.size());
    for (const FontRun& run : piece.runs) {
        QTextLayout::FormatRange format;
        format.start = run.start;
        format.length = run.length;
        format.format.setFont(fonts[run.font]);
        formats.append(format);
    }
    layout.setTextOption(pageTextOption());
    layout.setFormats(formats);
    layout.setCacheEnabled(true); // shaped once for the line breaks, not again to draw
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
    }
    layout.endLayout();
}

QString faceName(const QRawFont& font) {
    return font.familyName() + QLatin1Char('\n') + font.styleName();
}

// The lines of `layout` by font index; nothing when a face other than `fonts`' drew some of it.
std::optional<QList<PlacedLine>> placedLines(const QTextLayout& layout,
                                             const QHash<QString, int>& indexOfFace) {
    QList<PlacedLine> lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        PlacedLine placed{line.y(), line.height(), {}};
        const QList<QGlyphRun> runs = line.glyphRuns();
        for (const QGlyphRun& run : runs) {
            const auto font = indexOfFace.constFind(faceName(run.rawFont()));
            if (font == indexOfFace.constEnd()) {
                return std::nullopt;
            }
            placed.runs.append(PlacedRun{*font, run.glyphIndexes(), run.positions()});
        }
        lines.append(placed);
    }
    return lines;
}

// Shapes and breaks `pieces` into lines on a worker thread. The glyphs come back
// by font index, so that they can be drawn with the drawing thread's own fonts.
QList<PlacedPiece> placePieces(const QList<LaidText>& pieces, const QList<QFont>& fonts, qreal width) {
    QHash<QString, int> indexOfFace;
    for (int i = 0; i < fonts.size(); ++i) {
        indexOfFace.insert(faceName(QRawFont::fromFont(fonts[i])), i);
    }
    QList<PlacedPiece> placed;
    placed.reserve(pieces.size());
    for (const LaidText& piece : pieces) {
        QTextLayout layout(piece.text, fonts.first());
        layOut(layout, piece, fonts, width);
        std::optional<QList<PlacedLine>> lines = placedLines(layout, indexOfFace);
        placed.append(lines ? PlacedPiece{std::move(*lines), std::nullopt} : PlacedPiece{{}, piece});
    }
    return placed;
}

} // namespace

QByteArray PdfExport::render(const QList<QString>& pieces, const Fonts& fonts, Writing writing) {
    if (fonts.fonts.isEmpty() || fonts.fonts.size() != fonts.data.size()) {
        return {};
    }
    // This thread's own view of the fonts' character coverage.
    QList<QRawFont> coverage;
    for (const QByteArray& data : fonts.data) {
        coverage.append(QRawFont(data, kPointSize));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                    QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
                    QPageLayout::Millimeter));
    const qreal width = writer.width();
    const qreal height = writer.height();
    const QList<QFont> drawingFonts = deviceFonts(fonts, &writer);

    // Shaping is most of the work and each piece's is its own: workers shape and
    // break the pieces while this thread draws the ones already placed. Which font
    // draws each character is decided here, in order (the missing-glyph boxes are
    // numbered across the whole document), and each batch goes out once decided.
    QThreadPool pool;
    QList<QFuture<QList<PlacedPiece>>> tasks;
    DrawnText drawn(coverage, fonts);
    QList<LaidText> batch;
    const auto sendBatch = [&] {
        tasks.append(QtConcurrent::run(&pool, placePieces, std::exchange(batch, {}),
                                       unsharedCopies(drawingFonts), width));
    };
    for (const QString& piece : pieces) {
        const QString text = withLineSeparators(withoutLeadingWhiteSpace(piece));
        if (text.isEmpty()) {
            continue; // nothing but the blank after the sentence before
        }
        drawn.lay(text);
        batch.append(LaidText{drawn.text, drawn.runs});
        if (batch.size() == kPiecesPerTask) {
            sendBatch();
        }
    }
    if (!batch.isEmpty()) {
        sendBatch();
    }

    QList<QRawFont> rawFonts;
    for (const QFont& font : drawingFonts) {
        rawFonts.append(QRawFont::fromFont(font));
    }
    QPainter painter(&writer);
    // Each page's content is in `bytes` once the next one starts: it is read ahead for the
    // compacting while the drawing goes on.
    PdfCompact compact;
    qsizetype handedOver = 0;
    // Lines are placed one by one: a line that does not fit goes whole onto the
    // next page, so nothing is drawn twice and nothing is clipped.
    qreal y = 0;
    const auto startLine = [&](qreal lineHeight) {
        if (y > 0 && y + lineHeight > height) {
            writer.newPage();
            if (writing == Writing::Compact) {
                compact.readAhead(handedOver, bytes.sliced(handedOver));
                handedOver = bytes.size();
            }
            y = 0;
        }
    };
    for (QFuture<QList<PlacedPiece>>& task : tasks) {
        const QList<PlacedPiece> placed = task.result();
        task = {};
        for (const PlacedPiece& piece : placed) {
            if (piece.needsSystemFont) {
                QTextLayout layout(piece.needsSystemFont->text, drawingFonts.first());
                layOut(layout, *piece.needsSystemFont, drawingFonts, width);
                for (int l = 0; l < layout.lineCount(); ++l) {
                    const QTextLine line = layout.lineAt(l);
                    startLine(line.height());
                    line.draw(&painter, QPointF(0, y - line.y()));
                    y += line.height();
                }
                continue;
            }
            for (const PlacedLine& line : piece.lines) {
                startLine(line.height);
                for (const PlacedRun& run : line.runs) {
                    QGlyphRun glyphs;
                    glyphs.setRawFont(rawFonts[run.font]);
                    glyphs.setGlyphIndexes(run.glyphs);
                    glyphs.setPositions(run.positions);
                    painter.drawGlyphRun(QPointF(0, y - line.y), glyphs);
                }
                y += line.height;
            }
        }
    }
    painter.end();
    // Each box reads back as the character it stands for.
    const QByteArray pdf =
        drawn.slotText.isEmpty()
            ? bytes
            : PdfTextLayer::withText(bytes, MissingGlyphFont::postScriptName(), drawn.slotText);
    // Last, so that it writes the text layer's update into the one file it makes.
    return writing == Writing::Compact ? compact.compacted(pdf) : pdf;
}
