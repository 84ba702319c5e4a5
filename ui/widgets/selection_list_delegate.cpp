/*
 * Paints a row in layers: wash, text, mark, then the rule below. Text and mark come from the model
 * through DisplayRole and MarkedRole, and the colours are read from the theme at each paint. The
 * height depends on the font alone, which the view's uniform row sizes rely on.
 */
#include "ui/widgets/selection_list_delegate.h"

#include "ui/theme/theme.h"
#include "ui/widgets/selection_list_model.h"

#include <QPainter>
#include <QPainterPath>

SelectionListDelegate::SelectionListDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_mark(QStringLiteral(":/assets/images/ic_list_Selected20.png")) {}

void SelectionListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const ColorScheme& colors = Theme::colors();
    const QRect area = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The row under the pointer or at the keyboard's place is washed in the accent colour.
    const bool current = option.state & QStyle::State_HasFocus;
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (current || hovered) {
        QColor wash = colors.primary;
        // The keyboard's place wins when the pointer is on the same row.
        wash.setAlphaF(current ? 0.12f : 0.06f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(area).adjusted(4, 2, -4, -2), 10, 10);
        painter->fillPath(shape, wash);
    }

    const bool marked = index.data(SelectionListModel::MarkedRole).toBool();
    // A marked row gives up 24 + 8 more pixels. In a row 300 wide starting at 0, right() is 299,
    // so the text is 267 wide without the mark and 235 with it.
    const int textRight = area.right() - kPadding - (marked ? kMarkSize + kPadding / 2 : 0);
    const QRect textRect(area.left() + kPadding, area.top(), qMax(0, textRight - area.left() - kPadding),
                         area.height());
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->setFont(option.font);
    painter->setPen(marked ? colors.primary : colors.onSurface);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
    if (marked) {
        // right() is the last pixel inside the row, hence the + 1: in the same 300-pixel row the
        // mark covers 260 to 283, leaving 16 clear.
        const QRect mark(area.right() - kPadding - kMarkSize + 1,
                         area.top() + (area.height() - kMarkSize) / 2, kMarkSize, kMarkSize);
        m_mark.paint(painter, mark);
    }

    if (index.row() + 1 < index.model()->rowCount()) {
        // Without smoothing the line stays one sharp pixel high.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(colors.outlineVariant, 1));
        painter->drawLine(area.left() + kPadding, area.bottom(), area.right() - kPadding, area.bottom());
    }
    painter->restore();
}

// A font 17 pixels high gives 41, raised to 48; one 30 high gives 54.
QSize SelectionListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // One height for every row: the view asks once and places the rest by arithmetic.
    return {kPadding * 2 + kMarkSize, qMax(kMinHeight, option.fontMetrics.height() + 24)};
}
