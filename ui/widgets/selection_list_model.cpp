/*
 * Filters a list of rows without copying them. While the folded filter has text, m_visible holds
 * the source row numbers that match; while it is empty, m_visible stays empty too and a visible
 * row is its own source row. rowCount() and sourceRowOf() hide that difference from the other
 * methods. New rows or a new filter reset the model, which costs a view its current row, while a
 * new mark only emits dataChanged().
 */
#include "ui/widgets/selection_list_model.h"

SelectionListModel::SelectionListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void SelectionListModel::setRows(QList<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    // Inside the reset, so no view sees row numbers that belong to the old rows.
    refilter();
    endResetModel();
}

void SelectionListModel::setFilter(const QString& filter) {
    const QString folded = fold(filter.trimmed());
    m_filter = filter;
    // Only a change in the folded text resets the model: going from "a" to "A " keeps the view's
    // place, though filter() returns the new text.
    if (folded == m_foldedFilter) {
        return;
    }
    beginResetModel();
    m_foldedFilter = folded;
    refilter();
    endResetModel();
}

void SelectionListModel::refilter() {
    m_visible.clear();
    if (m_foldedFilter.isEmpty()) {
        return;
    }
    // Matches keep their source order: with hits at 0 and 3, visible row 1 is source row 3.
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        if (m_rows.at(row).searchText.contains(m_foldedFilter)) {
            m_visible.append(row);
        }
    }
}

void SelectionListModel::setMarkedText(const QString& text) {
    if (text == m_marked) {
        return;
    }
    m_marked = text;
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {MarkedRole});
    }
}

int SelectionListModel::markedRow() const {
    for (int row = 0; row < rowCount(); ++row) {
        // When several visible rows share the marked text, the first one is returned.
        if (m_rows.at(sourceRowOf(row)).text == m_marked) {
            return row;
        }
    }
    return -1;
}

int SelectionListModel::sourceRowOf(int visibleRow) const {
    if (visibleRow < 0 || visibleRow >= rowCount()) {
        return -1;
    }
    return m_foldedFilter.isEmpty() ? visibleRow : m_visible.at(visibleRow);
}

QString SelectionListModel::fold(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Form KD has split "ç" into "c" and a combining cedilla; dropping the mark leaves the
        // plain letter.
        if (c.category() != QChar::Mark_NonSpacing) {
            folded.append(c);
        }
    }
    return folded.toCaseFolded();
}

int SelectionListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>(m_foldedFilter.isEmpty() ? m_rows.size() : m_visible.size());
}

QVariant SelectionListModel::data(const QModelIndex& index, int role) const {
    const int source = sourceRowOf(index.row());
    if (!index.isValid() || source < 0) {
        return {};
    }
    const Row& row = m_rows.at(source);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.text;
    case MarkedRole:
        return !m_marked.isEmpty() && row.text == m_marked;
    case SourceRowRole:
        return source;
    default:
        return {};
    }
}

Qt::ItemFlags SelectionListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}
