#include "ui/widgets/text_area/ink_overhang.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QStringList>
#include <QTextLine>
#include <QtEndian>
#include <QtMath>

namespace {

// The glyphs' highest and lowest points in pixels from the baseline (up positive), from
// the font's "head" table; the ascent and descent when it has none.
std::pair<qreal, qreal> glyphBounds(const QRawFont& raw) {
    const QByteArray head = raw.fontTable("head");
    if (head.size() >= 54) {
        const auto at = [&head](int offset) { return qFromBigEndian<qint16>(head.constData() + offset); };
        const auto unitsPerEm = qFromBigEndian<quint16>(head.constData() + 18);
        if (unitsPerEm > 0) {
            const qreal scale = raw.pixelSize() / unitsPerEm;
            return {at(42) * scale, at(38) * scale};
        }
    }
    return {raw.ascent(), -raw.descent()};
}

// A glyph's baseline is drawn on the pixel row nearest to where it lies; at a tie, which
// way it goes depends on rounding in fixed point, so both rows count.
constexpr qreal kTie = 1.0 / 64;

} // namespace

static InkOverhang fontReach(const QRawFont& raw, qreal ascent, int lineHeight) {
    if (!raw.isValid()) {
        return {};
    }
    const auto [top, bottom] = glyphBounds(raw);
    return {qMax(0, qCeil(top - ascent) + 1), qMax(0, qCeil(-bottom - (lineHeight - ascent)) + 1)};
}

InkOverhang inkOverhang(const QFont& font, qreal ascent, int lineHeight) {
    // The first family only: a fallback family is taken in when a line it draws is measured
    // (LineInk::fonts). Asking for its engine here would load a font the window may never draw
    // with, megabytes of it resident for a Latin text.
    QFont single = font;
    single.setFamilies({font.families().isEmpty() ? font.family() : font.families().first()});
    return fontReach(QRawFont::fromFont(single), ascent, lineHeight);
}

LineInk lineInk(const QTextLine& line, qreal ascent, int lineHeight) {
    // Where the layout's origin lies below the box's top, as the text area draws it.
    const qreal originY = ascent - line.ascent();
    const auto outside = [lineHeight](qreal top, qreal bottom) {
        return InkOverhang{qMax(0, -qFloor(top)), qMax(0, qCeil(bottom) - lineHeight)};
    };
    qreal top = 0;
    qreal bottom = 0;
    InkOverhang fonts;
    QString lastFamily;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        if (font.familyName() != lastFamily) {
            lastFamily = font.familyName();
            fonts = fonts.united(fontReach(font, ascent, lineHeight));
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < qMin(glyphs.size(), positions.size()); ++i) {
            const QRectF ink = font.boundingRect(glyphs[i]);
            if (ink.isEmpty()) {
                continue;
            }
            const qreal baseline = originY + positions[i].y();
            top = qMin(top, qFloor(baseline + 0.5 - kTie) + ink.top());
            bottom = qMax(bottom, qFloor(baseline + 0.5 + kTie) + ink.bottom());
        }
    }
    return {outside(top, bottom), outside(originY + line.y(), originY + line.y() + line.height()), fonts};
}
