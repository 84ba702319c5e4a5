#pragma once

#include "ui/base/app_export.h"

#include <QAbstractButton>

// One row of the settings card: a label on the left, on the right an optional
// value and the forward arrow (assets/images/bg_go.png, 16 by 16), a thin rule
// under it unless it is the card's last row. The whole row is one button: a
// click, Space or Enter anywhere on it activates it.
class APP_EXPORT SettingsRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsRow(QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QString value() const { return m_value; }
    void setValue(const QString& value);
    void setRuleBelow(bool rule);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void changed();

    QString m_label;
    QString m_value;
    bool m_ruleBelow = false;
};
