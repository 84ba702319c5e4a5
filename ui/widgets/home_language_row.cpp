/*
 * Draws a clickable row with a label, a value and an arrow, and works out how much room the value
 * gets. The setters store their input and ask for a new layout and a repaint. sizeHint() asks for
 * room for the whole value, while valueRect() gives it what the actual width leaves; shownValue()
 * elides to that box and paintEvent() draws the result. The horizontal sums in these methods use
 * the same paddings and gaps and must change together.
 */
#include "ui/widgets/home_language_row.h"

#include "ui/theme/theme.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kHorizontalPadding = 16;
constexpr int kGap = 8;
constexpr int kArrowSize = 16;
constexpr int kMinHeight = 44;

QIcon arrowIcon() {
    static const QIcon icon(QStringLiteral(":/assets/images/bg_go.png"));
    return icon;
}

} // namespace

// A text 57.3 pixels wide gives 58 + 1 = 59.
int HomeLanguageRow::naturalWidth(const QString& text) const {
    // The text's real width rounded up: the whole-pixel advance can fall a fraction short of it,
    // and eliding to that box cut a short name that had room ("English(U…").
    return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text))) + 1;
}

HomeLanguageRow::HomeLanguageRow(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the wash in paintEvent() depends
    // on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HomeLanguageRow::setLabel(const QString& label) {
    m_label = label;
    updateAccessibleName();
    updateGeometry();
    update();
}

void HomeLanguageRow::setValue(const QString& value) {
    m_value = value;
    updateAccessibleName();
    updateGeometry();
    update();
}

void HomeLanguageRow::setValueWidth(int width) {
    // Zero, or a negative width turned into zero, goes back to the value's natural width.
    m_valueWidth = qMax(0, width);
    updateGeometry();
    update();
}

QString HomeLanguageRow::shownValue() const {
    return fontMetrics().elidedText(m_value, Qt::ElideRight, valueRect().width());
}

QSize HomeLanguageRow::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int valueWidth = m_valueWidth > 0 ? m_valueWidth : naturalWidth(m_value);
    const int width = kHorizontalPadding + metrics.horizontalAdvance(m_label) + kGap + valueWidth + kGap +
                      kArrowSize + kHorizontalPadding;
    // A font 20 pixels high gives 36, raised to 44; one 32 pixels high gives 48.
    return {width, qMax(kMinHeight, metrics.height() + 16)};
}

QSize HomeLanguageRow::minimumSizeHint() const {
    // Narrow windows cut the value, never the label or the arrow.
    const QFontMetrics metrics = fontMetrics();
    return {kHorizontalPadding + metrics.horizontalAdvance(m_label) + kGap + kArrowSize + kHorizontalPadding,
            sizeHint().height()};
}

// With a label of 100 and a value of 60, a row 224 wide has left 124 and right 184, so the value
// fits exactly. At 200 wide, right is 160 and 36 pixels remain. At the minimum width of 156, right
// is 116, and the outer qMax turns the negative room into 0.
QRect HomeLanguageRow::valueRect() const {
    const QFontMetrics metrics = fontMetrics();
    const int left = kHorizontalPadding + metrics.horizontalAdvance(m_label) + kGap;
    const int right = width() - kHorizontalPadding - kArrowSize - kGap;
    const int wanted = m_valueWidth > 0 ? m_valueWidth : naturalWidth(m_value);
    return {left, 0, qMax(0, qMin(wanted, right - left)), height()};
}

void HomeLanguageRow::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    if (isDown() || underMouse() || hasFocus()) {
        QColor wash = colors.primary;
        wash.setAlphaF(isDown() ? 0.12f : 0.06f);
        QPainterPath shape;
        // The inset leaves room for the focus outline: its pen is 2 wide and centred on the path,
        // so it reaches 1 pixel outside the shape.
        shape.addRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 10, 10);
        painter.fillPath(shape, wash);
        if (hasFocus()) {
            painter.setPen(QPen(colors.primary, 2));
            painter.drawPath(shape);
        }
    }

    const QFontMetrics metrics = fontMetrics();
    const QRect labelRect(kHorizontalPadding, 0, metrics.horizontalAdvance(m_label), height());
    painter.setPen(colors.onSurface);
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, m_label);

    const QRect box = valueRect();
    const QString shown = shownValue();
    painter.setPen(colors.primary);
    // A set width can be wider than the text, which then sits at the right end of its box. A
    // natural-width box fits the text, so it starts at the left.
    const Qt::Alignment alignment = m_valueWidth > 0 ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(box, alignment | Qt::AlignVCenter | Qt::TextSingleLine, shown);

    const QRect arrow(width() - kHorizontalPadding - kArrowSize, (height() - kArrowSize) / 2, kArrowSize,
                      kArrowSize);
    arrowIcon().paint(&painter, arrow);
}

void HomeLanguageRow::keyPressEvent(QKeyEvent* event) {
    // Enter activates the row as Space does: it reads as a list entry, not a push button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() goes through the button's usual press and release, so listeners see the same
        // clicked() signal as from a mouse.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void HomeLanguageRow::updateAccessibleName() {
    // An empty value adds nothing, so the name does not end in a stray space.
    setAccessibleName(m_value.isEmpty() ? m_label : m_label + QLatin1Char(' ') + m_value);
}
