/*
 * Builds a modal dialog around an integer slider and translates between its steps and a position
 * from 0.0 to 1.0. The constructor lays out the widgets, sets the starting position and only then
 * connects the signals. Nothing is applied here: the chosen position leaves through confirmed(),
 * and cancelling just rejects.
 */
#include "ui/speech/speech_speed_dialog.h"

#include "ui/l10n/l10n.h"
#include "ui/log/logger_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

SpeechSpeedDialog::SpeechSpeedDialog(double position, QWidget* parent)
    : QDialog(parent)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_cancel(new QPushButton(this))
    , m_confirm(new QPushButton(this)) {
    const S s = S::of(parent ? parent : this);
    setWindowTitle(s.text_speech_speed());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto* title = new QLabel(s.text_speech_speed(), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(title);

    m_slider->setRange(0, kDivisions);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    m_slider->setMinimumWidth(280);
    m_slider->setAccessibleName(s.text_speech_speed());
    // Comes after setRange(), because QSlider clamps to its range: a position above 1.0 ends up on
    // the last step.
    setPosition(position);
    layout->addWidget(m_slider);

    auto* buttons = new QHBoxLayout;
    m_cancel->setText(s.text_cancel());
    m_confirm->setText(s.text_confirm());
    m_confirm->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    connect(m_slider, &QSlider::valueChanged, this, [this] {
        LoggerUtils::d(QStringLiteral("changed: ") + LoggerUtils::doubleText(this->position()));
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Read before accept(), so slots of confirmed() get the value as it was at the click and
        // run when the dialog is already closed.
        const double chosen = this->position();
        accept();
        Q_EMIT confirmed(chosen);
    });
}

void SpeechSpeedDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The arrow keys move the speed at once; Enter still confirms through the default button.
    m_slider->setFocus(Qt::PopupFocusReason);
}

double SpeechSpeedDialog::position() const {
    return m_slider->value() / static_cast<double>(kDivisions);
}

void SpeechSpeedDialog::setPosition(double position) {
    // The slider snaps to tenths, as the dialog shows them.
    const QSignalBlocker quiet(m_slider);
    // Rounds to the nearest step: 0.63 becomes 6, which position() then reports as 0.6. The
    // blocker above keeps valueChanged() quiet, so only moves of the slider itself are logged.
    m_slider->setValue(static_cast<int>(std::lround(position * kDivisions)));
}
