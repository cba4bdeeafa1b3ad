/*
 * List model for the rail. It holds the destinations and one selected row, and derives each row's
 * icon and outline flag from whether that row is selected. A selection change signals only the two
 * rows it touches.
 */
#include "app/rail_destination_model.h"

int RailDestinationModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: child indexes have no rows.
    return parent.isValid() ? 0 : int(m_destinations.size());
}

QVariant RailDestinationModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Destination &destination = m_destinations.at(index.row());
    const bool selected = index.row() == m_selectedRow;
    switch (role) {
    case LabelRole:
        return destination.label;
    case IconRole:
        // Example: an unselected row with an outlined variant shows that variant; without one it
        // shows the filled glyph, and outlineOnly is true.
        return selected || destination.outlinedIcon.isEmpty() ? destination.icon : destination.outlinedIcon;
    case OutlineOnlyRole:
        return !selected && destination.outlinedIcon.isEmpty();
    case SelectedRole:
        return selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> RailDestinationModel::roleNames() const
{
    return {{LabelRole, QByteArrayLiteral("label")},
            {IconRole, QByteArrayLiteral("icon")},
            {OutlineOnlyRole, QByteArrayLiteral("outlineOnly")},
            {SelectedRole, QByteArrayLiteral("selected")}};
}

void RailDestinationModel::setDestinations(QList<Destination> destinations)
{
    beginResetModel();
    m_destinations = std::move(destinations);
    endResetModel();
}

void RailDestinationModel::setSelectedRow(int row)
{
    if (row == m_selectedRow)
        return;
    const int before = m_selectedRow;
    m_selectedRow = row;
    // Rows outside the list, such as -1 for none, are skipped in selectionChangedAt.
    selectionChangedAt(before);
    selectionChangedAt(row);
}

QString RailDestinationModel::location(int row) const
{
    return row >= 0 && row < m_destinations.size() ? m_destinations.at(row).location : QString();
}

void RailDestinationModel::selectionChangedAt(int row)
{
    if (row < 0 || row >= m_destinations.size())
        return;
    const QModelIndex changed = index(row);
    // Only the roles that depend on the selection change; the label stays the same.
    emit dataChanged(changed, changed, {IconRole, OutlineOnlyRole, SelectedRole});
}
