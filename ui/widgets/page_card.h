#pragma once

#include "ui/base/app_export.h"

#include <QFrame>

class QVBoxLayout;

// The rounded card the pages group their content on (the settings page's
// rows, the about page's name and version, the home page's text): the
// surface colour, a thin outline, 16-pixel corners. Its object name is given
// by the page, so that checks and style rules can find each card.
class APP_EXPORT PageCard : public QFrame {
    Q_OBJECT
public:
    explicit PageCard(const QString& objectName, QWidget* parent = nullptr);

    // The card's column, with the margins and spacing given.
    QVBoxLayout* column() const { return m_column; }

private:
    QVBoxLayout* m_column;
};
