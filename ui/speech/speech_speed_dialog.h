#pragma once

#include "ui/base/app_export.h"

#include <QDialog>

class QPushButton;
class QSlider;

// The speech-speed dialog: a slider from 0.0 to 1.0 in tenths, focused when the
// dialog opens, with cancel and confirm at the two ends of the row below it.
// Confirm closes it and reports the position; cancel, Escape or closing the
// window change nothing.
class APP_EXPORT SpeechSpeedDialog : public QDialog {
    Q_OBJECT
public:
    explicit SpeechSpeedDialog(double position, QWidget* parent = nullptr);

    // Where the slider stands, 0.0 to 1.0.
    double position() const;
    void setPosition(double position);

    QSlider* slider() const { return m_slider; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

    static constexpr int kDivisions = 10;

Q_SIGNALS:
    void confirmed(double position);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSlider* m_slider;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};
