#include "ui/widgets/text_area/line_breaker.h"

#include <QTextLayout>

namespace {

// A piece boundary must not split a surrogate pair: the half left behind would
// shape as a replacement character and could change the width of the line.
qsizetype avoidSplitPair(const QString& text, qsizetype end, qsizetype limit) {
    if (end < limit && end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate()) {
        ++end;
    }
    return end;
}

// The smallest step a line can make: one code point (a line always holds at least one).
qsizetype oneCodePoint(const QString& text, qsizetype start, qsizetype end) {
    if (start + 1 < end && text.at(start).isHighSurrogate() && text.at(start + 1).isLowSurrogate()) {
        return 2;
    }
    return 1;
}

} // namespace

void LineBreaker::setFont(const QFont& font) {
    m_font = font;
}

QTextOption LineBreaker::textOption(Qt::LayoutDirection direction) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft); // leading edge: right for right-to-left paragraphs
    return option;
}

LineBreaker::Line LineBreaker::layoutLine(const QString& text, qsizetype start, qsizetype paragraphEnd,
                                          Qt::LayoutDirection direction, bool keepLayout) const {
    Line result;
    const qsizetype available = paragraphEnd - start;
    if (available <= 0) {
        if (keepLayout) {
            result.layout = std::make_unique<QTextLayout>(QString(), m_font);
            result.layout->setTextOption(textOption(direction));
            result.layout->setCacheEnabled(true);
            result.layout->beginLayout();
            QTextLine line = result.layout->createLine();
            line.setLineWidth(m_width);
            result.layout->endLayout();
        }
        return result;
    }
    qsizetype piece = qMin(available, m_hint + m_hint / 2 + kContext + 16);
    for (;;) {
        const qsizetype end = avoidSplitPair(text, start + piece, paragraphEnd);
        piece = end - start;
        auto layout = std::make_unique<QTextLayout>(text.mid(start, piece), m_font);
        layout->setTextOption(textOption(direction));
        layout->setCacheEnabled(keepLayout);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(m_width);
        layout->endLayout();
        qsizetype length = line.textLength();
        // The line is final when enough text follows it inside the piece, or the piece is the rest of the
        // paragraph.
        if (end == paragraphEnd || length + kContext <= piece) {
            if (length <= 0) {
                length = oneCodePoint(text, start, paragraphEnd);
            }
            result.length = length;
            if (keepLayout) {
                result.layout = std::move(layout);
            }
            return result;
        }
        piece = qMin(available, piece * 2);
    }
}

std::unique_ptr<QTextLayout> LineBreaker::exactLayout(const QString& text, qsizetype start, qsizetype length,
                                                      Qt::LayoutDirection direction) const {
    auto layout = std::make_unique<QTextLayout>(text.mid(start, length), m_font);
    QTextOption option = textOption(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(m_width);
    layout->endLayout();
    return layout;
}
