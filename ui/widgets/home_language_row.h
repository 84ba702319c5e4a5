#pragma once

#include "ui/base/app_export.h"

#include <QAbstractButton>

// One tappable row of the home page: a label, a value in the accent colour and
// an arrow at the end. With a fixed value width the value sits right-aligned in
// a box of that width on one line, cut with an ellipsis when it is longer. The
// whole row is one button: a click, Space or Enter anywhere on it activates it.
class APP_EXPORT HomeLanguageRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit HomeLanguageRow(QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QString value() const { return m_value; }
    void setValue(const QString& value);
    // 0: the value takes its natural width.
    void setValueWidth(int width);

    // The value as drawn: elided to its box (the fixed width, or what the row has room for).
    QString shownValue() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateAccessibleName();
    QRect valueRect() const;
    int naturalWidth(const QString& text) const;

    QString m_label;
    QString m_value;
    int m_valueWidth = 0;
};
