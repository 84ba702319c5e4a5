#pragma once

#include "ui/base/app_export.h"

#include <QWidget>

class BLEResultProvider;
class QCheckBox;
class QComboBox;
class QLabel;
class TypingController;

// The home page's row for typing into other windows: the switch, the choice of what follows each
// typed line, and, when the desktop gives no way to type or the user refused, a note that says
// why. It also holds the status band's mark that typing is on (statusLabel(), placed by the page
// in its band). The work is TypingController's; this row shows it and hands it the user's choices.
class APP_EXPORT TypingBar : public QWidget {
    Q_OBJECT
public:
    explicit TypingBar(QWidget* parent = nullptr);

    // Types the lines this holder receives, and applies the stored switch and setting.
    void attach(BLEResultProvider* lines);
    // Puts the row's controls into the keyboard order between `before` and `after`.
    void placeInTabOrder(QWidget* before, QWidget* after);

    QCheckBox* switchButton() const { return m_switch; }
    QComboBox* afterLineChoice() const { return m_after; }
    QLabel* note() const { return m_note; }
    QLabel* statusLabel() const { return m_status; }
    TypingController* controller() const { return m_controller; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showState();

    TypingController* m_controller;
    QCheckBox* m_switch;
    QLabel* m_afterLabel;
    QComboBox* m_after;
    QLabel* m_note;
    QLabel* m_status;
};
