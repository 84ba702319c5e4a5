// The compact writing of the exported PDF, and the text layer's reading of font
// tables. The input (by its first byte) is a whole file; or a page's content
// stream and the CID font's /W array, or its /DW alone, put into a small file of
// the layout Qt writes; or a font's 'cmap', 'GSUB' and 'maxp' tables. Whatever it
// is given, no pass may crash; the compact pass returns the input itself or a
// smaller file whose cross-reference stream finds every object it lists where it
// says, and the font tables give each glyph a text of bounded length.

#include "ui/pdf/pdf_compact.h"
#include "ui/pdf/pdf_syntax.h"
#include "ui/pdf/pdf_text_layer.h"
#include "ui/pdf/pdf_text_runs.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

#define CHECK(holds)                                                                                         \
    do {                                                                                                     \
        if (!(holds)) {                                                                                      \
            std::fprintf(stderr, "fuzz_pdf_compact:%d: failed: %s\n", __LINE__, #holds);                     \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// `widths` is the CID font's /W array, or with `onlyDefault` its /DW number.
QByteArray onePage(const QByteArray& content, const QByteArray& widths, bool onlyDefault) {
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F7 6 0 R >> >> /Annots [] >>",
        "<< /Length 5 0 R >>\nstream\n" + content + "\nendstream",
        QByteArray::number(content.size()),
        "<< /Type /Font /Subtype /Type0 /BaseFont /T /Encoding /Identity-H /DescendantFonts [7 0 R] >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /T " + QByteArray(onlyDefault ? "/DW " : "/W ") +
            widths + " >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray xref = "xref\n0 8\n0000000000 65535 f \n";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xrefAt = pdf.size();
    return pdf + xref + "trailer\n<< /Size 8 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xrefAt) +
           "\n%%EOF\n";
}

quint64 field(const QByteArray& row, qsizetype at, int width) {
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
        value = value << 8 | uchar(row[at + i]);
    }
    return value;
}

// Every object the cross-reference stream places directly is there, under its number.
void checkCrossReferenceStream(const QByteArray& pdf) {
    const qsizetype startXref = pdf.lastIndexOf("startxref\n");
    CHECK(startXref > 0);
    const qsizetype at = pdf.mid(startXref + 10).split('\n').value(0).toLongLong();
    qsizetype head = at;
    while (head < pdf.size() && pdf[head] != ' ') {
        ++head;
    }
    const int number = pdf.mid(at, head - at).toInt();
    const std::optional<PdfSyntax::IndirectObject> xref = PdfSyntax::objectAt(pdf, at, number);
    CHECK(xref && xref->streamData > 0);
    const PdfSyntax::Value* length = xref->value.find("Length");
    const PdfSyntax::Value* widths = xref->value.find("W");
    CHECK(length && widths && widths->items.size() == 3);
    const std::optional<QByteArray> table =
        PdfSyntax::inflated(QByteArrayView(pdf).sliced(xref->streamData, length->text.toLongLong()), 1 << 24);
    CHECK(table);
    const int w1 = widths->items[0].text.toInt();
    const int w2 = widths->items[1].text.toInt();
    const int w3 = widths->items[2].text.toInt();
    const int row = w1 + w2 + w3;
    CHECK(row > 0 && table->size() % row == 0);
    for (qsizetype i = 0; i < table->size() / row; ++i) {
        const QByteArray entry = table->mid(i * row, row);
        if (field(entry, 0, w1) == 1) {
            CHECK(PdfSyntax::objectAt(pdf, qsizetype(field(entry, w1, w2)), int(i)).has_value());
        }
    }
}

// A font's tables read for the text of its glyphs.
void readFontTables(FuzzedDataProvider& in) {
    const std::string maxp = in.ConsumeRandomLengthString(8);
    const std::string gsub = in.ConsumeRandomLengthString(4096);
    const std::string cmap = in.ConsumeRemainingBytesAsString();
    const auto view = [](const std::string& s) { return QByteArrayView(s.data(), qsizetype(s.size())); };
    PdfTextLayer::characterMap(view(cmap));
    const PdfTextLayer::GlyphText glyphs = PdfTextLayer::GlyphText::read(view(cmap), view(gsub), view(maxp));
    CHECK(glyphs.glyphCount() >= 0 && glyphs.glyphCount() <= 0x10000);
    for (int g = 0; g < glyphs.glyphCount(); ++g) {
        // A ligature's text is its components' texts, within a bound however they nest.
        CHECK(glyphs.text(quint32(g)).size() <= 64);
        glyphs.qtCharacter(quint32(g));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    QByteArray pdf;
    const uint8_t mode = in.ConsumeIntegral<uint8_t>() % 4;
    if (mode == 3) {
        readFontTables(in);
        return 0;
    }
    if (mode == 1 || mode == 2) {
        const std::string widths = in.ConsumeRandomLengthString(256);
        const std::string content = in.ConsumeRemainingBytesAsString();
        const QByteArray page(content.data(), qsizetype(content.size()));
        // The content alone, read and written with the widths it votes for.
        if (std::optional<PdfTextRuns::Page> scanned = PdfTextRuns::scan(page)) {
            QList<PdfTextRuns::Widths> fonts;
            for (const auto& votes : scanned->votes) {
                bool changed = false;
                fonts.append(PdfTextRuns::widthsAsDrawn(PdfTextRuns::Widths(), votes, &changed));
            }
            PdfTextRuns::write(*scanned, fonts);
        }
        pdf = onePage(page, QByteArray(widths.data(), qsizetype(widths.size())), mode == 2);
    } else {
        const std::string whole = in.ConsumeRemainingBytesAsString();
        pdf = QByteArray(whole.data(), qsizetype(whole.size()));
    }
    const QByteArray compacted = PdfCompact().compacted(pdf);
    if (compacted != pdf) {
        CHECK(compacted.size() < pdf.size());
        CHECK(compacted.startsWith("%PDF-1.5\n") && compacted.endsWith("%%EOF\n"));
        checkCrossReferenceStream(compacted);
    }
    return 0;
}
