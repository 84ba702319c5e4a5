/*
 * Sets up a single-selection list view drawn by SelectionListDelegate. Clicks and Enter both end
 * in picked(), which carries the row number in the view's model; with a filtered model the
 * receiver has to map it back to a source row. placeAt() moves the current row without emitting
 * picked().
 */
#include "ui/widgets/selection_list.h"

#include "ui/widgets/selection_list_delegate.h"

#include <QKeyEvent>

SelectionList::SelectionList(QWidget* parent)
    : QListView(parent) {
    setItemDelegate(new SelectionListDelegate(this));
    // The view then asks one row for its size and places the others by arithmetic.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The card behind the list shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT picked(index.row()); });
}

void SelectionList::placeAt(int row) {
    // A row of -1, as markedRow() gives when nothing is marked, leaves the current row where it
    // was.
    if (!model() || row < 0 || row >= model()->rowCount()) {
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void SelectionList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (currentIndex().isValid()) {
            Q_EMIT picked(currentIndex().row());
        }
        // Accepted even with no current row, so Enter does not travel on to the parent widget.
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
