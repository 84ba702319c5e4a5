#include "ui/speech/sentence_bounds.h"

#include <QTextBoundaryFinder>

namespace {

// A boundary this close to the window's end may be one the cut made up (the rules look a few
// characters ahead): the window grows instead.
constexpr qsizetype kEdge = 16;

} // namespace

std::pair<qsizetype, qsizetype> SentenceBounds::around(const QString& text, qsizetype position) {
    const qsizetype length = text.size();
    if (length == 0) {
        return {0, 0};
    }
    position = qBound<qsizetype>(0, position, length - 1);
    for (qsizetype window = kWindow;; window *= 4) {
        const qsizetype low = qMax<qsizetype>(0, position - window);
        const qsizetype high = qMin(length, position + window);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text.constData() + low, high - low);
        finder.setPosition(position - low);
        qsizetype start = finder.isAtBoundary() ? position - low : finder.toPreviousBoundary();
        finder.setPosition(position - low);
        qsizetype end = finder.toNextBoundary();
        // The window's own edges count as boundaries to the finder; only the text's are real.
        const bool startCut = low > 0 && start <= 0;
        const bool endCut = high < length && (end < 0 || end > high - low - kEdge);
        // Text without a sentence end for pages on end (a list, a table) is not read as one
        // sentence: the furthest look ends it, so no word ever costs a look through the whole text.
        if ((!startCut && !endCut) || window >= kMaxWindow) {
            start = qMax<qsizetype>(0, start);
            end = end < 0 ? high - low : end;
            return {low + start, low + end};
        }
    }
}

qsizetype SentenceBounds::nextStart(const QString& text, qsizetype position) {
    const qsizetype end = around(text, position).second;
    return end < text.size() ? end : -1;
}

qsizetype SentenceBounds::previousStart(const QString& text, qsizetype position) {
    const qsizetype start = around(text, position).first;
    return start == 0 ? 0 : around(text, start - 1).first;
}
