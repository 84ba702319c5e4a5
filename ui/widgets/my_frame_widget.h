#pragma once

#include "ui/base/app_export.h"

#include <QIcon>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// The connection page's busy animation: 25 pictures shown one after the other
// on a repeating 1200 ms clock, as a strip as wide as the space allows and 10
// high. The clock runs from start to end and starts again (no reverse); at the
// fraction t of its period the frame is the integer nearest to 24 t, halves
// going up, so frames 1 to 23 show for 50 ms each and frames 0 and 24 for 25 ms.
class APP_EXPORT MyFrameWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrames = 25;
    static constexpr int kPeriodMs = 1200;
    static constexpr int kHeight = 10;

    explicit MyFrameWidget(QWidget* parent = nullptr);
    ~MyFrameWidget() override;

    // ":/assets/images/ic_ble_loading_<frame>.png" (an @2x file sits beside each).
    static QString framePath(int frame);
    // The picture of a frame, at 1x and 2x; loaded once, then kept.
    static QIcon frameIcon(int frame);
    // The frame shown at the fraction `t` of the period, 0 <= t < 1.
    static int frameAt(double t);

    int frame() const { return m_frame; }
    QVariantAnimation* clock() const { return m_clock; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_clock;
    int m_frame = 0;
};
