#pragma once

#include "ui/base/app_export.h"

#include <QListView>

// A list to pick one row from, drawn as the rows of a rounded card. It lays
// out only the rows in sight (all rows share one height), so a list of ten
// thousand voices opens and scrolls like one of six. A click or Enter on a row
// picks it; the arrow keys move the keyboard's place.
class APP_EXPORT SelectionList : public QListView {
    Q_OBJECT
public:
    explicit SelectionList(QWidget* parent = nullptr);

    // Moves the keyboard's place to `row` (a visible row) and scrolls it into sight.
    void placeAt(int row);

Q_SIGNALS:
    // A row was clicked or Enter was pressed on it: its position among the visible rows.
    void picked(int visibleRow);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
