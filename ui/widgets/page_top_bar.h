#pragma once

#include "ui/base/app_export.h"

#include <QIcon>
#include <QWidget>

class QLabel;
class QToolButton;

// The bar at the top of every page pushed over the home page: a back arrow at
// the leading edge and the page's title centred on the whole width. The arrow
// asks the page stack to pop the page (Navigator::maybePop), as Escape does.
class APP_EXPORT PageTopBar : public QWidget {
    Q_OBJECT
public:
    explicit PageTopBar(QWidget* parent = nullptr);

    QToolButton* backButton() const { return m_back; }
    QLabel* titleLabel() const { return m_title; }

    void setTitle(const QString& title);
    // Names the back arrow for screen readers in the language of `locale`.
    void retranslate(const QLocale& locale);

    // A back arrow in the theme's text colour, drawn for any screen density.
    static QIcon backArrowIcon();

private:
    QToolButton* m_back;
    QLabel* m_title;
};
