#pragma once

#include "ui/base/app_export.h"

#include <QByteArray>

#include <memory>

// Writes the PDF that Qt's writer (and PdfTextLayer's update) made again, smaller:
// - each run of glyphs as one TJ array (PdfTextRuns), the pages read and written
//   on worker threads, and each font's /W given the widths Qt draws with when
//   nothing but those pages draws with that font;
// - one /Resources dictionary for all pages that have the same, no empty
//   /Annots, stream lengths written directly, uncompressed streams compressed;
// - every object that is not a stream in one compressed object stream, found
//   through a cross-reference stream (PDF 1.5).
//
// Understands cross-reference tables (an incremental update's too), Type0
// Identity-H fonts and the content operators Qt writes. A page whose content it
// does not follow keeps its content as it was (and then no font's /W changes);
// a document it cannot read, or one that would not come out smaller, comes back
// as it was.
class APP_EXPORT PdfCompact {
public:
    PdfCompact();
    ~PdfCompact();
    PdfCompact(const PdfCompact&) = delete;
    PdfCompact& operator=(const PdfCompact&) = delete;

    // Bytes the writer has just added at `offset` of the document: the page contents finished in
    // them are read on a worker while the drawing goes on. What is read ahead is used only where
    // the finished document holds the same bytes at the same place.
    void readAhead(qsizetype offset, QByteArray written);

    // The document written again as above; itself when it cannot be read or comes out no smaller.
    QByteArray compacted(const QByteArray& pdf);

private:
    struct ReadAhead;
    std::unique_ptr<ReadAhead> m_readAhead;
};
