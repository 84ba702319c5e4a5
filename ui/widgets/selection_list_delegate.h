#pragma once

#include "ui/base/app_export.h"

#include <QIcon>
#include <QStyledItemDelegate>

// Draws one row of a selection list: the text on the left, the selection mark
// (assets/images/ic_list_Selected20.png, 24 by 24) at the right end of the
// marked row, and a thin rule under every row but the last. Every row has the
// same height, so the view can place ten thousand rows without measuring them.
class APP_EXPORT SelectionListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SelectionListDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kMarkSize = 24;
    static constexpr int kPadding = 16;
    static constexpr int kMinHeight = 48;

private:
    QIcon m_mark;
};
