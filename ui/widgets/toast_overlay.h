#pragma once

#include "ui/base/app_export.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

// A short message centred over whatever page is showing. It lies above the page
// stack of its root, lets every click through and replaces a toast still shown.
class APP_EXPORT ToastOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 2000;

    explicit ToastOverlay(QWidget* parent);
    ~ToastOverlay() override;

    // The overlay of the running application root, if there is one.
    static ToastOverlay* current();

    void showToast(const QString& text, int durationMs = kDefaultDurationMs);
    // The text on show, or "" when no toast is visible.
    QString visibleText() const;
    QLabel* label() const { return m_label; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void fadeOut();

    QLabel* m_label;
    QGraphicsOpacityEffect* m_opacity;
    QPropertyAnimation* m_fade;
    QTimer m_hideTimer;
    static QPointer<ToastOverlay> s_current;
};
