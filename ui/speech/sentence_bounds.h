#pragma once

#include "ui/base/app_export.h"

#include <QString>

#include <utility>

// Where sentences begin and end in the text being read, for the reading's
// sentence shading, for "previous / next sentence" and for reading from the
// caret. Sentences are Unicode's (QTextBoundaryFinder, Sentence), which end
// at "." "!" "?" and at the full stops of Japanese and Chinese ("。" "！" "？"),
// so one rule serves every scan language.
//
// The text may be a megabyte of scanned lines: only a window around the
// position is looked at, widened while no boundary shows inside it, so the
// cost follows the sentence's length, not the text's.
class APP_EXPORT SentenceBounds {
public:
    // [start, end) of the sentence that holds `position` (the last one when `position` is the
    // end of the text); end includes the blanks after the sentence's last mark. {0, 0} for an
    // empty text. A sentence that reaches further than kMaxWindow from `position` is cut there.
    static std::pair<qsizetype, qsizetype> around(const QString& text, qsizetype position);
    // Where the sentence after the one holding `position` starts; -1 when that one is the last.
    static qsizetype nextStart(const QString& text, qsizetype position);
    // Where the sentence before the one holding `position` starts; the text's first sentence
    // has none before it and gives its own start.
    static qsizetype previousStart(const QString& text, qsizetype position);

    // How far the first look reaches on either side of the position, and the furthest any look
    // reaches: a "sentence" longer than that ends where the look ends.
    static constexpr qsizetype kWindow = 512;
    static constexpr qsizetype kMaxWindow = 8192;
};
