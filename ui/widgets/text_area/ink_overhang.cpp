#include "ui/widgets/text_area/ink_overhang.h"

#include <QRawFont>
#include <QStringList>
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

} // namespace

InkOverhang inkOverhang(const QFont& font, qreal ascent, int lineHeight) {
    QStringList families = font.families();
    if (families.isEmpty()) {
        families.append(font.family());
    }
    InkOverhang overhang;
    for (const QString& family : families) {
        QFont single = font;
        single.setFamilies({family});
        const QRawFont raw = QRawFont::fromFont(single);
        if (!raw.isValid()) {
            continue;
        }
        const auto [top, bottom] = glyphBounds(raw);
        overhang.above = qMax(overhang.above, qCeil(top - ascent) + 1);
        overhang.below = qMax(overhang.below, qCeil(-bottom - (lineHeight - ascent)) + 1);
    }
    return overhang;
}
