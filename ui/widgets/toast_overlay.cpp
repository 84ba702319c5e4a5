/*
 * Shows one message at a time in a label centred on a child widget that covers its parent.
 * showToast() puts the text up at full opacity and starts a single-shot timer; its timeout runs
 * fadeOut(), and the end of that animation hides the label. The overlay itself stays shown between
 * messages. An event filter on the parent keeps size and stacking in step with it.
 */
#include "ui/widgets/toast_overlay.h"

#include <QAccessible>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

QPointer<ToastOverlay> ToastOverlay::s_current;

namespace {
constexpr int kFadeMs = 150;
constexpr int kMaxWidth = 420;
} // namespace

ToastOverlay::ToastOverlay(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_label->setObjectName(QStringLiteral("toast"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setGraphicsEffect(m_opacity);
    m_label->hide();
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &ToastOverlay::fadeOut);
    // The fade ends exactly on its end value, so comparing with 0.0 is reliable here.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (m_opacity->opacity() == 0.0) {
            m_label->hide();
        }
    });
    // `parent` must not be null.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    s_current = this;
}

ToastOverlay::~ToastOverlay() {
    // A newer overlay may have taken over `s_current`; it must stay registered.
    if (s_current == this) {
        s_current = nullptr;
    }
}

ToastOverlay* ToastOverlay::current() {
    return s_current.data();
}

void ToastOverlay::showToast(const QString& text, int durationMs) {
    m_label->setText(text);
    m_label->setAccessibleName(text);
    // A fade still running would lower the opacity again and then hide the new message.
    m_fade->stop();
    m_opacity->setOpacity(1.0);
    m_label->show();
    place();
    raise();
    show();
    // Restarts a running countdown, so a replacing message gets its full time.
    m_hideTimer.start(durationMs);
    // Screen readers announce the message: it is the only feedback some actions give.
    QAccessibleEvent announce(m_label, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

QString ToastOverlay::visibleText() const {
    return m_label->isVisible() ? m_label->text() : QString();
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event) {
    // A child added later would stack above the overlay, hence the raise.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(parentWidget()->rect());
        place();
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void ToastOverlay::place() {
    // Width 1000 gives 420, 400 gives 352, and 150 gives the floor of 120.
    const int available = qMin(kMaxWidth, qMax(120, this->width() - 48));
    // A short toast stays on one line: a word-wrapping label on its own picks a narrow width.
    m_label->setMaximumWidth(QWIDGETSIZE_MAX);
    m_label->setWordWrap(false);
    const int natural = m_label->sizeHint().width();
    m_label->setWordWrap(true);
    const int width = qMin(natural, available);
    const QSize size(width, m_label->heightForWidth(width));
    m_label->resize(size);
    m_label->move((this->width() - size.width()) / 2, (this->height() - size.height()) / 2);
}

void ToastOverlay::fadeOut() {
    m_fade->stop();
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(0.0);
    m_fade->start();
}
