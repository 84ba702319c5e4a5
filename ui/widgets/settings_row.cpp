/*
 * Measures and paints one button row from its label, value and the fixed paddings. The text widths
 * come from naturalWidth(); labelWidth(), valueLeft() and valueRect() build on it, and both the
 * size hints and paintEvent() use them, so what is measured and what is drawn agree. A change to a
 * spacing has to be made in the hints, in valueRect() and in the arrow's place together.
 */
#include "ui/widgets/settings_row.h"

#include "ui/theme/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kPadding = 16;
constexpr int kGap = 8;
constexpr int kArrowSize = 16;
constexpr int kMinHeight = 48;

QIcon arrowIcon() {
    // Made on the first call rather than at program start, then shared by the rows.
    static const QIcon icon(QStringLiteral(":/assets/images/bg_go.png"));
    return icon;
}

} // namespace

SettingsRow::SettingsRow(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Spare width goes to the row, spare height does not.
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
    // The rule is drawn inside the row's height, so a repaint is enough.
    update();
}

void SettingsRow::setValueWidth(int width) {
    m_valueWidth = qMax(0, width);
    updateGeometry();
    update();
}

void SettingsRow::alignValues(const QList<SettingsRow*>& rows) {
    int column = 0;
    for (const SettingsRow* row : rows) {
        // Measured from the label itself, not with labelWidth(), which includes the old column:
        // that way the column can shrink again when labels get shorter.
        column = qMax(column, row->naturalWidth(row->m_label));
    }
    for (SettingsRow* row : rows) {
        row->m_labelColumn = column;
        row->updateGeometry();
        row->update();
    }
}

void SettingsRow::changed() {
    // A screen reader says the row's label and what it is set to, as a sighted user reads it.
    setAccessibleName(m_value.isEmpty() ? m_label : m_label + QLatin1Char(' ') + m_value);
    updateGeometry();
    update();
}

// A text 41.3 pixels wide gets 43: rounded up to 42, plus one to spare.
int SettingsRow::naturalWidth(const QString& text) const {
    // The text's real width rounded up: the whole-pixel advance can fall a fraction short of it,
    // and eliding to that box cut a short name that had room ("English(U…").
    return text.isEmpty() ? 0
                          : static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text))) + 1;
}

int SettingsRow::labelWidth() const {
    // A label that has outgrown the shared column still gets its full width.
    return qMax(m_labelColumn, naturalWidth(m_label));
}

int SettingsRow::valueLeft() const {
    return kPadding + labelWidth() + kGap * 2;
}

// In a row 360 wide with a label column of 100, the box starts at 132 and must end by 320. A value
// 200 wide is held to 188, and a row too narrow for any value gets a width of 0.
QRect SettingsRow::valueRect() const {
    const int left = valueLeft();
    const int right = width() - kPadding - kArrowSize - kGap;
    const int wanted = m_valueWidth > 0 ? qMin(m_valueWidth, naturalWidth(m_value)) : naturalWidth(m_value);
    return {left, 0, qMax(0, qMin(wanted, right - left)), height()};
}

QString SettingsRow::shownValue() const {
    const int room = valueRect().width();
    const int wanted = naturalWidth(m_value);
    // The box is never wider than the value needs, so this holds only when the value fits whole.
    if (wanted <= room) {
        return m_value;
    }
    return fontMetrics().elidedText(m_value, Qt::ElideRight, room);
}

QSize SettingsRow::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int value = m_valueWidth > 0 ? qMin(m_valueWidth, naturalWidth(m_value)) : naturalWidth(m_value);
    // Mirrors valueRect(): at this width the room between its left and right edges is exactly the
    // value's width.
    const int width = valueLeft() + value + kGap + kArrowSize + kPadding;
    return {width, qMax(kMinHeight, metrics.height() + 20)};
}

QSize SettingsRow::minimumSizeHint() const {
    // A narrow window cuts the value, never the label or the arrow.
    return {kPadding + labelWidth() + kGap + kArrowSize + kPadding, sizeHint().height()};
}

void SettingsRow::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed gives the stronger wash. Keyboard focus adds an outline, which tells it apart from
    // the pointer resting on the row.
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

    painter.setPen(colors.onSurface);
    painter.drawText(QRect(kPadding, 0, labelWidth(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);

    if (!m_value.isEmpty()) {
        painter.setPen(colors.primary);
        painter.drawText(valueRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownValue());
    }

    // Starts one kGap to the right of where valueRect() has to end, so a long value cannot run
    // into it.
    const QRect arrow(width() - kPadding - kArrowSize, (height() - kArrowSize) / 2, kArrowSize, kArrowSize);
    arrowIcon().paint(&painter, arrow);

    if (m_ruleBelow) {
        // Smoothing off keeps the rule one sharp pixel on the row's last line.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawLine(kPadding, height() - 1, width() - kPadding, height() - 1);
    }
}

void SettingsRow::keyPressEvent(QKeyEvent* event) {
    // Enter activates the row as Space does: it reads as a list entry, not a push button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Emits clicked() as a mouse click does, so receivers need no separate handling for Enter.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SettingsRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        updateGeometry(); // the widths depend on the font
    }
    QAbstractButton::changeEvent(event);
}
