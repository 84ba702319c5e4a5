#pragma once

#include "ui/base/app_export.h"

#include <QAbstractButton>
#include <QList>

// One tappable row of a card (the settings page, the home page's language
// rows): a label on the left, its value in the accent colour, the forward
// arrow (assets/images/bg_go.png, 16 by 16) at the end and, where asked, a thin
// rule below. Rows that stand together start their values at one column
// (alignValues()), so the eye finds every value in the same place. The whole
// row is one button: a click, Space or Enter anywhere on it activates it.
class APP_EXPORT SettingsRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsRow(QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QString value() const { return m_value; }
    void setValue(const QString& value);
    void setRuleBelow(bool rule);
    // At most this wide, cut with an ellipsis when longer; 0: the value takes its natural width.
    void setValueWidth(int width);
    // Where the value starts, from the row's left edge: after the widest label of its group.
    int valueLeft() const;

    // The value as drawn: elided to its box (the width set, or what the row has room for).
    QString shownValue() const;

    // Starts the values of `rows` at one column, after the widest of their labels. Called
    // again whenever a label changes (a new interface language).
    static void alignValues(const QList<SettingsRow*>& rows);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void changed();
    int labelWidth() const;
    int naturalWidth(const QString& text) const;
    QRect valueRect() const;

    QString m_label;
    QString m_value;
    int m_valueWidth = 0;
    // The label column's width shared with the other rows of the group; 0: this row's own label.
    int m_labelColumn = 0;
    bool m_ruleBelow = false;
};
