#include "ui/widgets/my_frame_widget.h"

#include <QPainter>
#include <QVariantAnimation>

#include <array>
#include <cmath>

MyFrameWidget::MyFrameWidget(QWidget* parent)
    : QWidget(parent)
    , m_clock(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    // Decorative: the text under it says what is going on.
    setAccessibleName(QString());
    m_clock->setStartValue(0.0);
    m_clock->setEndValue(1.0);
    m_clock->setDuration(kPeriodMs);
    m_clock->setLoopCount(-1);
    connect(m_clock, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const int frame = frameAt(value.toDouble());
        if (frame != m_frame) {
            m_frame = frame;
            update();
        }
    });
    m_clock->start();
}

// The clock is a child: it stops and goes with the widget.
MyFrameWidget::~MyFrameWidget() = default;

QString MyFrameWidget::framePath(int frame) {
    return QStringLiteral(":/assets/images/ic_ble_loading_%1.png").arg(frame);
}

QIcon MyFrameWidget::frameIcon(int frame) {
    static std::array<QIcon, kFrames> icons;
    static bool loaded = false;
    if (!loaded) {
        for (int i = 0; i < kFrames; ++i) {
            // Both densities, whatever the screen at start: windows move between screens.
            QString big = framePath(i);
            big.insert(big.size() - 4, QStringLiteral("@2x"));
            icons[i].addFile(framePath(i), QSize(240, kHeight));
            icons[i].addFile(big, QSize(480, 2 * kHeight));
        }
        loaded = true;
    }
    return icons.at(static_cast<size_t>(qBound(0, frame, kFrames - 1)));
}

int MyFrameWidget::frameAt(double t) {
    const int frame = static_cast<int>(std::floor((kFrames - 1) * t + 0.5));
    return qBound(0, frame, kFrames - 1);
}

QSize MyFrameWidget::sizeHint() const {
    return QSize(240, kHeight);
}

QSize MyFrameWidget::minimumSizeHint() const {
    return QSize(0, kHeight);
}

void MyFrameWidget::paintEvent(QPaintEvent*) {
    const QIcon icon = frameIcon(m_frame);
    if (icon.isNull()) {
        return;
    }
    // Scaled down to fit the strip, never up beyond its own size, and centred.
    const QSize natural = icon.availableSizes().value(0, sizeHint());
    const QSize fitted = natural.scaled(rect().size().boundedTo(natural), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    icon.paint(&painter, target, Qt::AlignCenter);
}
