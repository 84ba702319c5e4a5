#include "ui/pdf/pdf_export.h"

#include "ui/pdf/font_character_map.h"
#include "ui/pdf/missing_glyph_font.h"
#include "ui/pdf/pdf_compact.h"
#include "ui/pdf/pdf_text_layer.h"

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

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kLatin = QStringLiteral("assets/font/Roboto-Black.ttf");
const QString kHangul = QStringLiteral("assets/font/NanumGothic.ttf");
const QString kHanKana = QStringLiteral("assets/font/DroidSansFallbackFull.ttf");
const QString kSymbols = QStringLiteral("assets/font/Symbola_hint.ttf");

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

Result<LoadedFont> loadAsset(const QString& asset) {
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const auto known = loadedFonts().constFind(asset);
    if (known != loadedFonts().constEnd()) {
        return *known;
    }
    QFile file(QStringLiteral(":/") + asset);
    if (!file.open(QIODevice::ReadOnly)) {
        return Result<LoadedFont>::failure("cannot read the font " + asset + ": " + file.errorString());
    }
    const Result<QByteArray> cleared = FontCharacterMap::withoutAliases(file.readAll());
    if (!cleared) {
        return Result<LoadedFont>::failure("damaged font " + asset + ": " + cleared.error());
    }
    const QByteArray& data = cleared.value();
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        return Result<LoadedFont>::failure("not a usable TrueType font: " + asset);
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
    order.append(kSymbols);
    return order;
}

Result<PdfExport::Fonts> PdfExport::loadFonts(const QString& langId) {
    Fonts fonts;
    for (const QString& asset : fontAssetsInOrder(langId)) {
        const Result<LoadedFont> asLoaded = loadAsset(asset);
        if (!asLoaded) {
            return Result<Fonts>::failure(asLoaded.error());
        }
        const LoadedFont& loaded = asLoaded.value();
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
    return fonts;
}

QFont PdfExport::missingGlyphFont(int index) {
    // Registered once per process, like the bundled fonts.
    static QMutex mutex;
    static QList<bool> registered;
    {
        QMutexLocker lock(&mutex);
        while (registered.size() <= index) {
            registered.append(QFontDatabase::addApplicationFontFromData(
                                  MissingGlyphFont::build(int(registered.size()))) >= 0);
        }
    }
    QFont font(MissingGlyphFont::familyName(index));
    font.setPointSizeF(kPointSize);
    return font;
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
    return (code >= 0xE000 && code <= 0xF8FF) || code >= 0xF0000;
}

QString faceName(const QRawFont& font) {
    return font.familyName() + QLatin1Char('\n') + font.styleName();
}

// Whether a face draws its glyphs as outlines, which the PDF writer can embed: a font of colour
// bitmaps (an emoji font such as Noto Color Emoji) would leave its characters blank in the PDF.
bool hasOutlines(const QRawFont& font) {
    static QMutex mutex;
    static QHash<QString, bool> known;
    const QString name = faceName(font);
    {
        QMutexLocker lock(&mutex);
        const auto it = known.constFind(name);
        if (it != known.constEnd()) {
            return *it;
        }
    }
    const bool outlines = !font.fontTable("glyf").isEmpty() || !font.fontTable("CFF ").isEmpty() ||
                          !font.fontTable("CFF2").isEmpty();
    QMutexLocker lock(&mutex);
    known.insert(name, outlines);
    return outlines;
}

// Whether Qt finds a glyph for `code`, in `font` or a system font it falls back to, and can
// embed that font.
bool someFontDraws(char32_t code, const QFont& font) {
    QTextLayout probe(QString::fromUcs4(&code, 1), font);
    probe.beginLayout();
    probe.createLine();
    probe.endLayout();
    const QList<QGlyphRun> runs = probe.glyphRuns();
    for (const QGlyphRun& run : runs) {
        if (run.glyphIndexes().contains(0) || !hasOutlines(run.rawFont())) {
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

// The text as drawn, and its runs by font. Characters that go into a box of a
// missing-glyph font are drawn as their slot's code point in that font; the
// slots and what they stand for are kept across the pieces of one document.
class DrawnText {
public:
    DrawnText(const QList<QRawFont>& coverage, const PdfExport::Fonts& fonts)
        : m_coverage(coverage)
        , m_fonts(fonts) {}

    QString text;
    QList<FontRun> runs;
    // By slot, numbered across the fonts of boxes (MissingGlyphFont::kSlots each): the text the
    // slot stands for.
    QList<QString> slotText;

    // How many fonts of boxes the pieces so far need.
    int boxFonts() const {
        return int((slotText.size() + MissingGlyphFont::kSlots - 1) / MissingGlyphFont::kSlots);
    }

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
            if (const std::optional<int> font = firstHaving(code)) {
                current = *font;
                append(character, current);
                continue;
            }
            if (!isPrivateUse(code) && drawnBySystem(code)) {
                append(character, current);
                continue;
            }
            const int slot = slotFor(code, character);
            append(QString(QChar(char16_t(MissingGlyphFont::kFirstSlot + slot % MissingGlyphFont::kSlots))),
                   int(m_fonts.fonts.size()) + slot / MissingGlyphFont::kSlots);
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

    int slotFor(char32_t code, const QString& character) {
        const auto known = m_slots.constFind(code);
        if (known != m_slots.constEnd()) {
            return *known;
        }
        const int slot = int(slotText.size());
        m_slots.insert(code, slot);
        slotText.append(character);
        return slot;
    }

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
    QHash<char32_t, int> m_slots;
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

// The fonts in font-index order, each resolved for the page's resolution. The
// fonts of boxes follow them as the document needs them.
QList<QFont> deviceFonts(const PdfExport::Fonts& fonts, const QPaintDevice* device) {
    QList<QFont> resolved;
    for (const QFont& font : fonts.fonts) {
        resolved.append(QFont(font, device));
    }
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

// The PostScript name of a face (its 'name' table's name 6), which Qt's PDF writer gives the font.
QByteArray postScriptName(const QRawFont& font) {
    const QByteArray table = font.fontTable("name");
    const auto u16 = [&table](qsizetype at) -> int {
        return at >= 0 && at + 2 <= table.size() ? (uchar(table[at]) << 8) | uchar(table[at + 1]) : -1;
    };
    const int count = u16(2);
    const int strings = u16(4);
    QByteArray mac;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        const int platform = u16(record);
        const int nameId = u16(record + 6);
        const int length = u16(record + 8);
        const qsizetype at = qsizetype(strings) + u16(record + 10);
        if (nameId != 6 || length < 0 || at < 0 || at + length > table.size()) {
            continue;
        }
        QByteArray name;
        if (platform == 3) {
            for (qsizetype k = at; k + 1 < at + length; k += 2) {
                if (table[k] == 0 && table[k + 1] > ' ' && uchar(table[k + 1]) < 0x7F) {
                    name += table[k + 1];
                }
            }
            return name;
        }
        if (platform == 1 && mac.isEmpty()) {
            for (qsizetype k = at; k < at + length; ++k) {
                if (table[k] > ' ' && uchar(table[k]) < 0x7F) {
                    mac += table[k];
                }
            }
        }
    }
    return mac;
}

// What the glyphs of a face stand for (PdfTextLayer::GlyphText), worked out once per face.
std::shared_ptr<const PdfTextLayer::GlyphText> glyphTextOf(const QRawFont& font) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const PdfTextLayer::GlyphText>> known;
    const QByteArray cmap = font.fontTable("cmap");
    const QByteArray maxp = font.fontTable("maxp");
    // Two faces of one name and style are told apart by their tables' sizes.
    const QString key = faceName(font) + QLatin1Char('\n') + QString::number(cmap.size()) +
                        QLatin1Char('\n') + QString::fromLatin1(maxp.toHex());
    {
        QMutexLocker lock(&mutex);
        const auto it = known.constFind(key);
        if (it != known.constEnd()) {
            return *it;
        }
    }
    auto text = std::make_shared<const PdfTextLayer::GlyphText>(
        PdfTextLayer::GlyphText::read(cmap, font.fontTable("GSUB"), maxp));
    QMutexLocker lock(&mutex);
    known.insert(key, text);
    return text;
}

// The faces the document draws with and, for each, its glyphs in the order they were first
// drawn: the order in which Qt's writer numbers them (its CIDs, .notdef first).
class DrawnFaces {
public:
    // The face of `font`; `boxes` is the number of its font of boxes, or -1.
    int faceOf(const QRawFont& font, int boxes = -1) {
        const QString name = faceName(font);
        const auto known = m_index.constFind(name);
        if (known != m_index.constEnd()) {
            return *known;
        }
        Face face{font, boxes, std::vector<bool>(0x10000, false), {0}};
        face.seen[0] = true;
        m_faces.push_back(std::move(face));
        m_index.insert(name, int(m_faces.size() - 1));
        return int(m_faces.size() - 1);
    }

    void drew(int face, const QList<quint32>& glyphs) {
        Face& f = m_faces[size_t(face)];
        for (quint32 glyph : glyphs) {
            if (glyph < 0x10000 && !f.seen[glyph]) {
                f.seen[glyph] = true;
                f.glyphs.append(glyph);
            }
        }
    }

    // Each face's CIDs with the characters Qt gave them and the text they stand for; a box
    // stands for the character its slot was given.
    QList<PdfTextLayer::FontText> fontTexts(const QList<QString>& slotText) const {
        QList<PdfTextLayer::FontText> texts;
        for (const Face& face : m_faces) {
            const std::shared_ptr<const PdfTextLayer::GlyphText> glyphs = glyphTextOf(face.font);
            PdfTextLayer::FontText text;
            text.postScriptName = postScriptName(face.font);
            for (quint32 glyph : face.glyphs) {
                text.qtCharacters.append(glyphs->qtCharacter(glyph));
                if (face.boxes < 0) {
                    text.text.append(glyphs->text(glyph));
                } else {
                    const qsizetype slot =
                        qsizetype(face.boxes) * MissingGlyphFont::kSlots + qsizetype(glyph) - 1;
                    text.text.append(glyph == 0 ? QString() : slotText.value(slot));
                }
            }
            texts.append(std::move(text));
        }
        return texts;
    }

private:
    struct Face {
        QRawFont font;
        int boxes = -1;
        std::vector<bool> seen;
        QList<quint32> glyphs;
    };
    std::vector<Face> m_faces;
    QHash<QString, int> m_index;
};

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
    QList<QFont> drawingFonts = deviceFonts(fonts, &writer);
    const int bundled = int(drawingFonts.size());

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
        // A font of boxes more once the ones before are full.
        while (drawingFonts.size() < bundled + drawn.boxFonts()) {
            drawingFonts.append(QFont(missingGlyphFont(int(drawingFonts.size()) - bundled), &writer));
        }
        batch.append(LaidText{drawn.text, drawn.runs});
        if (batch.size() == kPiecesPerTask) {
            sendBatch();
        }
    }
    if (!batch.isEmpty()) {
        sendBatch();
    }

    QList<QRawFont> rawFonts;
    DrawnFaces faces;
    QList<int> faceOfFont;
    for (const QFont& font : drawingFonts) {
        rawFonts.append(QRawFont::fromFont(font));
        faceOfFont.append(faces.faceOf(
            rawFonts.last(), int(faceOfFont.size()) >= bundled ? int(faceOfFont.size()) - bundled : -1));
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
                    // Glyph by glyph like the other lines, so that it is known which glyphs of
                    // which faces went into the document in which order.
                    const QList<QGlyphRun> runs = line.glyphRuns();
                    for (const QGlyphRun& run : runs) {
                        faces.drew(faces.faceOf(run.rawFont()), run.glyphIndexes());
                        painter.drawGlyphRun(QPointF(0, y - line.y()), run);
                    }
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
                    faces.drew(faceOfFont[run.font], run.glyphs);
                    painter.drawGlyphRun(QPointF(0, y - line.y), glyphs);
                }
                y += line.height;
            }
        }
    }
    painter.end();
    // Each glyph reads back as the text it stands for: ligatures as their letters, characters
    // beyond the BMP as themselves, boxes as the characters they stand in for.
    QByteArray pdf = PdfTextLayer::withText(bytes, faces.fontTexts(drawn.slotText));
    if (pdf.isEmpty()) {
        pdf = bytes; // not a document the text layer can mend: Qt's own is still whole
    }
    // Last, so that it writes the text layer's update into the one file it makes.
    return writing == Writing::Compact ? compact.compacted(pdf) : pdf;
}
