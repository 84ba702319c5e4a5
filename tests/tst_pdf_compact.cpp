// The compact writing of the exported PDF: how a page's glyph runs are written
// (small hand-made contents), what it leaves alone, and that Qt's own exports
// come out smaller and read and look the same (pdftotext, pdftoppm) in a file
// poppler reads through its object stream.

#include "ui/pdf/font_character_map.h"
#include "ui/pdf/pdf_compact.h"
#include "ui/pdf/pdf_export.h"
#include "ui/pdf/pdf_text_runs.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Glyph codes whose two bytes are letters, so that the written strings read: "AB" is 0x4142.
// At font size 10, AB (500 wide in /W) moves the pen 5 units, CD (600) 6; the rest are 1000.
PdfTextRuns::Widths testWidths() {
    PdfTextRuns::Widths widths;
    widths.byCode.assign(0x4345, PdfTextRuns::Widths::kUnset);
    widths.byCode[0x4142] = 500'000'000;
    widths.byCode[0x4344] = 600'000'000;
    return widths;
}

// The page scanned, its fonts' /W given the widths drawn, and written, white space folded.
QByteArray rewritten(const QByteArray& content) {
    const std::optional<PdfTextRuns::Page> page = PdfTextRuns::scan(content);
    if (!page) {
        return "<not read>";
    }
    QList<PdfTextRuns::Widths> widths;
    for (const std::vector<PdfTextRuns::Vote>& votes : page->votes) {
        bool changed = false;
        widths.append(PdfTextRuns::widthsAsDrawn(testWidths(), votes, &changed));
    }
    return PdfTextRuns::write(*page, widths).simplified();
}

// A PDF of `objects`, numbered from 1 (the first the catalog), with their cross-reference table.
QByteArray withCrossReference(const QList<QByteArray>& objects) {
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray xref = "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xrefAt = pdf.size();
    return pdf + xref + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
}

// A one-page PDF around `content` (not compressed) with fonts /F1 and /F2 on one CID font.
QByteArray handMade(const QByteArray& content) {
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources 8 0 R "
        "/Annots [] >>",
        "<< /Length 5 0 R >>\nstream\n" + content + "\nendstream",
        QByteArray::number(content.size()),
        "<< /Type /Font /Subtype /Type0 /BaseFont /T /Encoding /Identity-H /DescendantFonts [7 0 R] >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /T /DW 1000 /W [16706 [500] 17220 [600]] >>",
        "<< /Font << /F1 6 0 R /F2 6 0 R >> >>",
    };
    return withCrossReference(objects);
}

// Two pages drawing the same line with /F1, which names a font of its own on each page.
QByteArray twoPages(const QByteArray& content) {
    const QByteArray font =
        "<< /Type /Font /Subtype /Type0 /BaseFont /T /Encoding /Identity-H /DescendantFonts [";
    const QByteArray cidFont =
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /T /W [16706 [500] 17220 [600]] >>";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 10 0 R /Resources << /Font << /F1 7 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        font + "8 0 R] >>",
        font + "9 0 R] >>",
        cidFont,
        cidFont,
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    return withCrossReference(objects);
}

struct Run {
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        return {"<" + program.toUtf8() + " failed>", process.readAllStandardError()};
    }
    return {process.readAllStandardOutput(), process.readAllStandardError()};
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return file.fileName();
}

// The first pages at 100 dpi in grey.
QList<QImage> pages(const QTemporaryDir& dir, const QString& pdf) {
    const QString prefix = pdf + QStringLiteral("-page");
    run("pdftoppm", {"-r", "100", "-gray", "-l", "3", pdf, prefix});
    QList<QImage> images;
    // Page numbers are padded to one width, so the names sort in page order.
    for (const QString& name :
         QDir(dir.path()).entryList({QFileInfo(prefix).fileName() + "-*.pgm"}, QDir::Files, QDir::Name)) {
        images.append(QImage(dir.filePath(name)));
    }
    return images;
}

// Checks that `after` draws the first pages of `before` pixel for pixel (a failure is the caller's).
void comparePages(const QTemporaryDir& dir, const QString& before, const QString& after) {
    const QList<QImage> expected = pages(dir, before);
    const QList<QImage> actual = pages(dir, after);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype page = 0; page < expected.size(); ++page) {
        QVERIFY2(actual[page] == expected[page], qPrintable(QStringLiteral("page %1 differs").arg(page + 1)));
    }
}

QList<QString> sentences(int count) {
    const QString prose[] = {
        QStringLiteral("The pen scans one printed line at a time and sends it to the computer. "),
        QStringLiteral("Each line is added to the text area, where it can be edited, copied or read aloud. "),
        QStringLiteral("Exported documents are written into the application folder and opened at once. "),
    };
    QList<QString> pieces;
    for (int i = 0; i < count; ++i) {
        pieces.append(prose[i % 3]);
    }
    return pieces;
}

} // namespace

class TestPdfCompact : public QObject {
    Q_OBJECT
private slots:
    // Font size 10: a width of 500 moves the pen 5 units; an adjustment of 100 moves it back 1.
    void writesRunsAsOneString_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("glyphs at their widths join")
            << QByteArray(
                   "BT /F1 10 Tf 1 0 0 -1 0 0 Tm 0 -20 Td <4142> Tj 5 0 Td <4344> Tj 6 0 Td <4142> Tj ET")
            << QByteArray("BT /F1 10 Tf 1 0 0 -1 0 0 Tm 0 -20 Td (ABCDAB) Tj ET");
        // AB moves 4.5 once and 5 twice, CD 6 and 6.025 once each: AB's width is 500, CD keeps its 600.
        QTest::newRow("a kerned pair gets an adjustment")
            << QByteArray(
                   "BT /F1 10 Tf 0 0 Td <4142> Tj 4.5 0 Td <4344> Tj 6 0 Td <4142> Tj 5 0 Td <4142> Tj "
                   "5 0 Td <4344> Tj 6.025 0 Td <4142> Tj ET")
            << QByteArray("BT /F1 10 Tf 0 0 Td [(AB)50(CDABABCD)-2.5(AB)] TJ ET");
        QTest::newRow("glyphs drawn wider than /W get that width")
            << QByteArray("BT /F1 10 Tf 0 0 Td <4142> Tj 5.5 0 Td <4142> Tj 5.5 0 Td <4344> Tj ET")
            << QByteArray("BT /F1 10 Tf 0 0 Td (ABABCD) Tj ET");
        // Each step is 4e-9 units past the glyph's width: one alone rounds to no adjustment, two do not.
        QTest::newRow("rounding does not add up along the line")
            << QByteArray("BT /F1 10 Tf 0 0 Td <4142> Tj 5 0 Td <4142> Tj 5.000000004 0 Td <4142> Tj "
                          "5.000000004 0 Td <4142> Tj 5.000000004 0 Td <4142> Tj ET")
            << QByteArray("BT /F1 10 Tf 0 0 Td [(ABABAB)-.000001(ABAB)] TJ ET");
        QTest::newRow("the next line moves from the run's first glyph")
            << QByteArray("BT /F1 10 Tf 7 0 Td <4142> Tj 5 0 Td <4344> Tj -5 -12 Td <4142> Tj ET")
            << QByteArray("BT /F1 10 Tf 7 0 Td (ABCD) Tj 0 -12 Td (AB) Tj ET");
        QTest::newRow("a font switch mid-line ends the run")
            << QByteArray("BT /F1 10 Tf 0 0 Td <4142> Tj 5 0 Td <4344> Tj /F2 20 Tf 6 0 Td <4142> Tj 10 0 Td "
                          "<4142> Tj ET")
            << QByteArray("BT /F1 10 Tf 0 0 Td (ABCD) Tj /F2 20 Tf 11 0 Td (ABAB) Tj ET");
        QTest::newRow("a glyph off the baseline starts a run")
            << QByteArray("BT /F1 10 Tf 0 0 Td <4142> Tj 5 2 Td <4142> Tj 5 0 Td <4142> Tj ET")
            << QByteArray("BT /F1 10 Tf 0 0 Td (AB) Tj 5 2 Td (ABAB) Tj ET");
        QTest::newRow("state between glyphs ends the run; Q restores the font")
            << QByteArray("q BT /F1 10 Tf 0 0 Td <4142> Tj 1 0 0 rg 5 0 Td <4142> Tj q /F2 20 Tf Q 5 0 Td "
                          "<4142> Tj 5 0 Td <4142> Tj ET Q")
            << QByteArray(
                   "q BT /F1 10 Tf 0 0 Td (AB) Tj 1 0 0 rg 5 0 Td (AB) Tj q /F2 20 Tf Q 5 0 Td (ABAB) Tj "
                   "ET Q");
        QTest::newRow("string delimiters in codes are escaped")
            << QByteArray("BT /F1 10 Tf 0 0 Td <2829> Tj 10 0 Td <5C0D> Tj ET")
            << QByteArray("BT /F1 10 Tf 0 0 Td (\\(\\)\\\\\\r) Tj ET");
    }
    void writesRunsAsOneString() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, written);
        QCOMPARE(rewritten(content), written);
    }

    // Pages read ahead are written at once: the first page that moves the pen after a glyph
    // settles its width, and later pages keep to it with adjustments.
    void settlesWidthsPageByPage_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QByteArray>("secondWritten"); // empty: the widths cannot be settled
        QTest::newRow("the first page's moves stand")
            << QByteArray("BT /F1 10 Tf 0 0 Td <4142> Tj 5.5 0 Td <4142> Tj ET")
            << QByteArray("BT /F1 10 Tf 0 0 Td <4142> Tj 5 0 Td <4142> Tj 5.5 0 Td <4344> Tj ET")
            << QByteArray("BT /F1 10 Tf 0 0 Td [(AB)50(ABCD)] TJ ET");
        QTest::newRow("a glyph the first page ends lines with is settled later")
            << QByteArray("BT /F1 10 Tf 0 0 Td <4142> Tj 5.5 0 Td <4344> Tj ET")
            << QByteArray("BT /F1 10 Tf 0 0 Td <4344> Tj 7 0 Td <4142> Tj 5.5 0 Td <4344> Tj ET")
            << QByteArray("BT /F1 10 Tf 0 0 Td (CDABCD) Tj ET");
        QTest::newRow("a move back over the glyph is no width")
            << QByteArray("BT /F1 10 Tf 0 0 Td <4142> Tj 5.5 0 Td <4142> Tj ET")
            << QByteArray("BT /F1 10 Tf 0 0 Td <4344> Tj -1 0 Td <4142> Tj ET") << QByteArray();
    }
    void settlesWidthsPageByPage() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QByteArray, secondWritten);
        const std::optional<PdfTextRuns::Page> one = PdfTextRuns::scan(first);
        const std::optional<PdfTextRuns::Page> two = PdfTextRuns::scan(second);
        QVERIFY(one && two);
        QHash<QByteArray, PdfTextRuns::Widths> settled;
        QVERIFY(PdfTextRuns::decideWidths(&settled, *one));
        const QHash<QByteArray, PdfTextRuns::Widths> afterFirst = settled;
        QCOMPARE(PdfTextRuns::decideWidths(&settled, *two), !secondWritten.isEmpty());
        if (secondWritten.isEmpty()) {
            QCOMPARE(settled["F1"].byCode, afterFirst["F1"].byCode); // nothing settled
            return;
        }
        QCOMPARE(PdfTextRuns::write(*two, PdfTextRuns::widthsOf(settled, *two)).simplified(), secondWritten);
    }

    void leavesContentItDoesNotFollow_data() {
        QTest::addColumn<QByteArray>("content");
        const QByteArray line = "0 0 Td <4142> Tj 5 0 Td <4344> Tj";
        for (const char* op : {"2 Tc", "1 Tw", "90 Tz", "12 TL"}) {
            QTest::newRow(op) << "BT /F1 10 Tf " + QByteArray(op) + ' ' + line + " ET";
        }
        QTest::newRow("T*") << "BT /F1 10 Tf 12 TL " + line + " T* <4142> Tj ET";
        QTest::newRow("already an array") << "BT /F1 10 Tf " + line + " [<4142> 20 <4344>] TJ ET";
        QTest::newRow("a string that does not close") << "BT /F1 10 Tf " + line + " (open Tj ET";
        QTest::newRow("glyphs outside a text block") << "/F1 10 Tf " + line;
        QTest::newRow("glyphs before any font") << "BT " + line + " ET";
        QTest::newRow("an inline image") << "BT /F1 10 Tf " + line + " ET BI /W 1 /H 1 ID x EI";
    }
    void leavesContentItDoesNotFollow() {
        QFETCH(QByteArray, content);
        QCOMPARE(rewritten("BT /F1 10 Tf " + QByteArray("0 0 Td <4142> Tj 5 0 Td <4344> Tj") + " ET"),
                 QByteArray("BT /F1 10 Tf 0 0 Td (ABCD) Tj ET"));
        QVERIFY(!PdfTextRuns::scan(content));
        // The file around it still gets its compact form, with that content as it was.
        const QByteArray pdf = handMade(content);
        const QByteArray compacted = PdfCompact().compacted(pdf);
        QVERIFY(compacted.size() < pdf.size());
        QTemporaryDir dir;
        const Run info = run("pdfinfo", {write(dir, "compact.pdf", compacted)});
        QCOMPARE(info.err, QByteArray());
        QVERIFY2(QString::fromUtf8(info.out).contains(QRegularExpression("PDF version:\\s+1\\.5\\n")),
                 info.out.constData());
    }

    // What is read ahead while Qt writes is a head start, never a different result: also where the
    // widths settled as the pages came cannot stand and the pages are written again.
    void readingAheadChangesNothing_data() {
        QTest::addColumn<QByteArray>("pdf");
        const QByteArray line = "BT /F1 10 Tf 0 0 Td <4142> Tj 5.5 0 Td <4142> Tj 5.5 0 Td <4344> Tj ET";
        QTest::newRow("one page") << handMade(line);
        QTest::newRow("a move back over a glyph")
            << handMade("BT /F1 10 Tf 0 0 Td <4142> Tj -1 0 Td <4344> Tj ET");
        QTest::newRow("a name for two fonts") << twoPages(line);
        QTest::newRow("Qt's own") << PdfExport::render(sentences(60),
                                                       PdfExport::loadFonts(QStringLiteral("en-US")).value(),
                                                       PdfExport::Writing::AsQtWrites);
    }
    void readingAheadChangesNothing() {
        QFETCH(QByteArray, pdf);
        PdfCompact ahead;
        for (qsizetype at = 0; at < pdf.size(); at += 4000) {
            ahead.readAhead(at, pdf.mid(0, at + 4000).sliced(at));
        }
        const QByteArray compacted = PdfCompact().compacted(pdf);
        QVERIFY(compacted.size() < pdf.size());
        QCOMPARE(ahead.compacted(pdf), compacted);
    }

    void returnsWhatItCannotReadAsItWas_data() {
        QTest::addColumn<QByteArray>("pdf");
        const QByteArray good = handMade("BT /F1 10 Tf 0 0 Td <4142> Tj 5 0 Td <4344> Tj ET");
        QTest::newRow("truncated") << good.left(good.size() - 40);
        QTest::newRow("startxref that points nowhere")
            << QByteArray(good).replace("startxref\n", "startxref\n1");
        QTest::newRow("a stream shorter than its /Length")
            << QByteArray(good).replace("\n5 0 obj\n", "\n5 0 obj\n1");
        QTest::newRow("a missing object") << QByteArray(good).replace("/Resources 8 0 R", "/Resources 9 0 R");
        QTest::newRow("a /Prev that loops") << QByteArray(good).replace(
            "/Root 1 0 R", "/Root 1 0 R /Prev " + QByteArray::number(good.indexOf("xref")));
        QTest::newRow("encrypted") << QByteArray(good).replace("/Root 1 0 R", "/Root 1 0 R /Encrypt 3 0 R");
        QTest::newRow("not a PDF") << QByteArray("startxref\n0\n%%EOF");
        QTest::newRow("empty") << QByteArray();
    }
    void returnsWhatItCannotReadAsItWas() {
        QFETCH(QByteArray, pdf);
        QCOMPARE(PdfCompact().compacted(pdf), pdf);
    }

    // Qt's own exports, as Qt writes them and written again: smaller, no complaint from poppler,
    // the same text and the same pixels.
    void qtExportsReadAndLookTheSame_data() {
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QList<QString>>("pieces");
        QTest::addColumn<double>("sizeRatio"); // compact size over Qt's at most
        QTest::newRow("pages of prose") << "en-US" << sentences(150) << 0.6;
        QTest::newRow("kerning pairs")
            << "en-US" << QList<QString>(8, QStringLiteral("AVATAR To. WAVE Ty. LT Yo.")) << 0.9;
        QTest::newRow("mixed scripts")
            << "en-US"
            << QList<QString>(4, QString::fromUtf8("Latin text. 한국어 문장. 日本語の文。 "
                                                   "简体中文：这是我们的书！ Ünïcödé."))
            << 0.9;
        QTest::newRow("emoji and letters no font has, as boxes with their text")
            << "en-US"
            << QList<QString>{QString::fromUtf8("Smile 😀 please. Thumbs 👍🏽 up!"),
                              QString::fromUtf8(" Thai ก and Javanese ꧁ here."), QString::fromUtf8(" 𝄞 𠮷.")}
            << 0.9;
        QTest::newRow("a letter a system font draws")
            << "en-US" << QList<QString>{QString::fromUtf8("Georgian ა and ბ here. After it.")} << 0.9;
    }
    // Qt writes a default width alone (/DW) where every glyph of a font's subset has the same
    // width (seen for the CJK font and the boxes). The compact runs are written for the widths
    // the glyphs are drawn at: where those differ from the default, the font gets a /W of its
    // own, or each such glyph would move the ones after it. Here Qt's own export with its /W
    // made a /DW (same length, so the file stays whole), Qt placing each glyph on its own:
    // compacted, the pages look the same, every glyph where it was.
    // The character map is cleared of aliases before a bundled font is registered. A font whose
    // tables run past its end is refused with a reason, never thrown out of the export's worker;
    // a font without a character map has nothing to clear.
    void characterMapSurgery_data() {
        QTest::addColumn<QByteArray>("font");
        QTest::addColumn<QString>("error");
        const QByteArray header =
            QByteArray::fromHex("00010000") + QByteArray::fromHex("0000") + QByteArray(6, '\0');
        QTest::newRow("empty file") << QByteArray() << "font table out of range";
        QTest::newRow("no tables") << header << QString();
        QByteArray pastTheEnd =
            QByteArray::fromHex("00010000") + QByteArray::fromHex("0001") + QByteArray(6, '\0');
        pastTheEnd += QByteArray("cmap") + QByteArray::fromHex("00000000") + QByteArray::fromHex("000003e8") +
                      QByteArray::fromHex("0000000a");
        QTest::newRow("character map past the end") << pastTheEnd << "font table out of range";
    }
    void characterMapSurgery() {
        QFETCH(QByteArray, font);
        QFETCH(QString, error);
        const Result<QByteArray> cleared = FontCharacterMap::withoutAliases(font);
        QCOMPARE(cleared.error(), error);
        if (error.isEmpty()) {
            QCOMPARE(cleared.value(), font);
        }
    }

    void writesWidthsWhereQtWroteOnlyADefault() {
        const PdfExport::Fonts fonts = PdfExport::loadFonts(QStringLiteral("en-US")).value();
        QByteArray qt = PdfExport::render(sentences(30), fonts, PdfExport::Writing::AsQtWrites);
        const qsizetype w = qt.indexOf("/W [");
        QVERIFY(w > 0);
        qsizetype end = w + 4;
        for (int depth = 1; depth > 0 && end < qt.size(); ++end) {
            depth += qt[end] == '[' ? 1 : qt[end] == ']' ? -1 : 0;
        }
        const QByteArray defaultOnly = QByteArray("/DW 1000").leftJustified(end - w, ' ');
        qt.replace(w, end - w, defaultOnly);
        QVERIFY(!qt.contains("/W ["));
        const QByteArray compact = PdfCompact().compacted(qt);
        QVERIFY(compact.size() < qt.size());

        QTemporaryDir dir;
        const QString before = write(dir, "qt.pdf", qt);
        const QString after = write(dir, "compact.pdf", compact);
        comparePages(dir, before, after);
    }

    void qtExportsReadAndLookTheSame() {
        QFETCH(QString, langId);
        QFETCH(QList<QString>, pieces);
        QFETCH(double, sizeRatio);
        const PdfExport::Fonts fonts = PdfExport::loadFonts(langId).value();
        const QByteArray qt = PdfExport::render(pieces, fonts, PdfExport::Writing::AsQtWrites);
        const QByteArray compact = PdfExport::render(pieces, fonts);
        QVERIFY(!qt.isEmpty());
        QVERIFY2(compact.size() <= qt.size() * sizeRatio,
                 qPrintable(QStringLiteral("%1 -> %2 bytes").arg(qt.size()).arg(compact.size())));

        QTemporaryDir dir;
        const QString before = write(dir, "qt.pdf", qt);
        const QString after = write(dir, "compact.pdf", compact);
        const Run info = run("pdfinfo", {after});
        QCOMPARE(info.err, QByteArray());
        QVERIFY2(QString::fromUtf8(info.out).contains(QRegularExpression("PDF version:\\s+1\\.5\\n")),
                 info.out.constData());
        const Run text = run("pdftotext", {"-enc", "UTF-8", before, "-"});
        const Run compactText = run("pdftotext", {"-enc", "UTF-8", after, "-"});
        QCOMPARE(compactText.err, QByteArray());
        QVERIFY(text.out.size() > 20);
        QCOMPARE(compactText.out, text.out);

        comparePages(dir, before, after);
    }
};

QTEST_MAIN(TestPdfCompact)
#include "tst_pdf_compact.moc"
