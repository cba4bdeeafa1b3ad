/*
 * Serves a flat list of row maps to QML under the single role "row". It updates that list so views
 * keep their delegates whenever the number of rows stays the same.
 */
#include "screens/home_row_model.h"

int HomeRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HomeRowModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != RowRole)
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> HomeRowModel::roleNames() const
{
    return {{RowRole, "row"}};
}

void HomeRowModel::setRows(QList<QVariantMap> rows)
{
    // A different count resets the whole model and announces the new count, so going from 5 rows
    // to 6 rebuilds every delegate.
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        emit countChanged();
        return;
    }
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (rows.at(row) == m_rows.at(row))
            continue;
        m_rows[row] = std::move(rows[row]);
        // Only rows whose map differs are reported; with three rows and one changed, a single
        // dataChanged is emitted.
        emit dataChanged(index(int(row)), index(int(row)), {RowRole});
    }
}
