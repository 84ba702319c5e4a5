#pragma once

#include "ui/base/app_export.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The rows of a list to pick one entry from (a language, a voice), with the
// entry picked so far marked and a filter the user types into. Built for ten
// thousand rows: the rows are handed over whole, already folded for searching
// (fold() may run on any thread), and filtering only rebuilds a list of row
// numbers. Positions in the full list are "source rows"; the view sees the
// rows that pass the filter.
class APP_EXPORT SelectionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        QString text;
        // What the filter searches, made with fold(): the text, and other names of the same entry.
        QString searchText;
    };
    enum Role {
        // True for the row whose text is the marked text.
        MarkedRole = Qt::UserRole + 1,
        // The row's position in the full list.
        SourceRowRole,
    };

    explicit SelectionListModel(QObject* parent = nullptr);

    // Replaces every row in one go; the filter stays and applies to the new rows.
    void setRows(QList<Row> rows);
    int sourceCount() const { return static_cast<int>(m_rows.size()); }
    const Row& sourceRow(int sourceRow) const { return m_rows.at(sourceRow); }

    // Shows only rows whose searchText contains fold(filter); "" shows every row.
    void setFilter(const QString& filter);
    QString filter() const { return m_filter; }

    void setMarkedText(const QString& text);
    QString markedText() const { return m_marked; }
    // The visible row that carries the mark; -1 when none does.
    int markedRow() const;

    // -1 for a row outside the visible ones.
    int sourceRowOf(int visibleRow) const;

    // Lower case without accents, compatibility forms unified: "Français" and
    // "FRANCAIS" both fold to "francais", so either finds the other.
    static QString fold(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void refilter();

    QList<Row> m_rows;
    // Source rows that pass the filter; empty while no filter is set (then every row shows).
    QList<int> m_visible;
    QString m_filter;
    QString m_foldedFilter;
    QString m_marked;
};
