/*
 * Puts a back arrow and a title into one grid cell and paints the arrow in code instead of loading
 * an image. A click looks for the enclosing Navigator at that moment, so the bar holds no pointer
 * to one and does nothing when it stands outside.
 */
#include "ui/widgets/page_top_bar.h"

#include "ui/l10n/control_names.h"
#include "ui/theme/theme.h"
#include "ui/widgets/navigator.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

PageTopBar::PageTopBar(QWidget* parent)
    : QWidget(parent)
    , m_back(new QToolButton(this))
    , m_title(new QLabel(this)) {
    setMinimumHeight(56);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    m_back->setIcon(backArrowIcon());
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFocusPolicy(Qt::StrongFocus);
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    // Both in one cell: the title stays centred on the page, not on what the arrow leaves.
    layout->addWidget(m_title, 0, 0, Qt::AlignCenter);
    layout->addWidget(m_back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->maybePop();
        }
    });
    // First naming, in the widget's own locale; a later change of language needs another call.
    retranslate(locale());
}

void PageTopBar::setTitle(const QString& title) {
    m_title->setText(title);
}

void PageTopBar::retranslate(const QLocale& locale) {
    m_back->setAccessibleName(controlName(ControlName::Back, locale));
    m_back->setToolTip(m_back->accessibleName());
}

QIcon PageTopBar::backArrowIcon() {
    QIcon icon;
    // One pixmap of 24 pixels and one of 48. The device pixel ratio set on each keeps the
    // coordinates below at 24 by 24 for both.
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(24, 24) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Theme::colors().onSurface, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        QPainterPath arrow;
        arrow.moveTo(20, 12);
        arrow.lineTo(5, 12);
        // The second stroke starts here: from (11, 6) to the tip at (5, 12), where the shaft
        // ended, and on to (11, 18).
        arrow.moveTo(11, 6);
        arrow.lineTo(5, 12);
        arrow.lineTo(11, 18);
        painter.drawPath(arrow);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
