#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

// Lays sentence pieces out on A4 pages and produces the PDF bytes. Plain
// functions with no UI-thread state, so the export can run them on a worker.
class APP_EXPORT PdfExport {
public:
    // The font asset for a scan-language id: NanumGothic for "ko-KR", Droid Sans
    // Fallback for "zh-CN", "zh-TW", "zh-HK" and "ja-JP", Roboto Black otherwise.
    static QString fontAssetFor(const QString& langId);
    // The bundled fonts, the one for `langId` first, then the other two, then
    // Symbola (symbols and emoji, as outlines): characters a font lacks come
    // from the next one that has them.
    static QStringList fontAssetsInOrder(const QString& langId);

    // The bundled fonts in the order above: each as a 12 pt font of that one face,
    // with the font file's bytes to tell which characters it has.
    struct Fonts {
        QList<QFont> fonts;
        QList<QByteArray> data;
    };
    // Registers the bundled fonts (once per process) and returns them for `langId`;
    // a failure names the font asset that is missing, unreadable or damaged. Any
    // thread: the export sets its fonts up on its worker, never on the UI thread
    // (the first time it reads some 12 MB of fonts).
    static Result<Fonts> loadFonts(const QString& langId);

    // The 12 pt font of boxes number `index` (MissingGlyphFont), registered the first time it
    // is asked for. Any thread.
    static QFont missingGlyphFont(int index);

    // A4 portrait, 20 mm margins, one paragraph per piece stacked from the top,
    // 12 pt, left-aligned, wrapped at the content width, split between lines at
    // page ends. A piece starts a line of its own, so the white space it starts
    // with (the blank after the previous sentence, and one line break) is not
    // drawn; further line breaks are blank lines. Each character is set in the
    // first font that has it (white space stays in the font before it when that
    // font has it too), so only the bundled faces go into the document, never a
    // system font of the same family. A character no bundled font has is drawn
    // by a system font that has it as an outline; one that none has is drawn as a
    // box that reads back as the character (one font of boxes after another, as
    // many as the document needs). The text layer gives back the text drawn: a
    // glyph that stands for several characters (a ligature, a conjunct) maps to
    // all of them, and characters beyond the BMP map too (PdfTextLayer). No pieces
    // give one blank page. The file is written again compactly (PdfCompact), or
    // left as Qt's writer made it (to compare against). Any thread.
    enum class Writing { Compact, AsQtWrites };
    static QByteArray render(const QList<QString>& pieces, const Fonts& fonts,
                             Writing writing = Writing::Compact);

    // `piece` without its leading blanks and the one line break that follows them.
    static QString withoutLeadingWhiteSpace(const QString& piece);

    static constexpr qreal kMarginMillimetres = 20.0;
    static constexpr qreal kPointSize = 12.0;
};
