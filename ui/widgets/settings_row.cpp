#include "ui/widgets/settings_row.h"

#include "ui/theme/theme.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPadding = 16;
constexpr int kGap = 8;
constexpr int kArrowSize = 16;
constexpr int kMinHeight = 52;

} // namespace

SettingsRow::SettingsRow(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsRow::setLabel(const QString& label) {
    m_label = label;
    changed();
}

void SettingsRow::setValue(const QString& value) {
    m_value = value;
    changed();
}

void SettingsRow::setRuleBelow(bool rule) {
    m_ruleBelow = rule;
    update();
}

void SettingsRow::changed() {
    // A screen reader says the row's label and what it is set to, as a sighted user reads it.
    setAccessibleName(m_value.isEmpty() ? m_label : m_label + QLatin1Char(' ') + m_value);
    updateGeometry();
    update();
}

QSize SettingsRow::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int width = kPadding + metrics.horizontalAdvance(m_label) + kGap * 2 +
                      metrics.horizontalAdvance(m_value) + kGap + kArrowSize + kPadding;
    return {width, qMax(kMinHeight, metrics.height() + 24)};
}

QSize SettingsRow::minimumSizeHint() const {
    // A narrow window cuts the value, never the label or the arrow.
    const QFontMetrics metrics = fontMetrics();
    return {kPadding + metrics.horizontalAdvance(m_label) + kGap + kArrowSize + kPadding,
            sizeHint().height()};
}

void SettingsRow::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse() || hasFocus()) {
        QColor wash = colors.primary;
        wash.setAlphaF(isDown() ? 0.12f : 0.06f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 10, 10);
        painter.fillPath(shape, wash);
        if (hasFocus()) {
            painter.setPen(QPen(colors.primary, 2));
            painter.drawPath(shape);
        }
    }

    const QFontMetrics metrics = fontMetrics();
    const int labelWidth = metrics.horizontalAdvance(m_label);
    painter.setPen(colors.onSurface);
    painter.drawText(QRect(kPadding, 0, labelWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);

    const QRect arrow(width() - kPadding - kArrowSize, (height() - kArrowSize) / 2, kArrowSize, kArrowSize);
    static const QIcon arrowIcon(QStringLiteral(":/assets/images/bg_go.png"));
    arrowIcon.paint(&painter, arrow);

    if (!m_value.isEmpty()) {
        const int left = kPadding + labelWidth + kGap * 2;
        const QRect box(left, 0, qMax(0, arrow.left() - kGap - left), height());
        painter.setPen(colors.onSurfaceVariant);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(m_value, Qt::ElideRight, box.width()));
    }

    if (m_ruleBelow) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawLine(kPadding, height() - 1, width() - kPadding, height() - 1);
    }
}

void SettingsRow::keyPressEvent(QKeyEvent* event) {
    // Enter activates the row as Space does: it reads as a list entry, not a push button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
