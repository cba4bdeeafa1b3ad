/*
 * Serves the rows of a flat list model to views: each valid top-level row answers only the "row"
 * role, with the map built on request.
 */
#include "screens/home/home_row_model.h"

int HomeRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(size());
}

QVariant HomeRowModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != RowRole)
        return {};
    return rowMap(index.row());
}

QHash<int, QByteArray> HomeRowModel::roleNames() const
{
    return {{RowRole, "row"}};
}
