/*
 * Exposes the channel browser's rows to QML and applies a new list with as little churn as it can.
 * It resets fully when the ids differ in number or order, and otherwise emits one dataChanged per
 * changed row.
 */
#include "screens/chat/public_channel_list_model.h"

#include <algorithm>

int PublicChannelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PublicChannelListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case NameRole:
        return row.name;
    case AvatarUrlRole:
        // An absent avatar yields an invalid QVariant, which QML sees as undefined.
        return row.avatarUrl ? QVariant(*row.avatarUrl) : QVariant();
    case SubtitleRole:
        return row.subtitle;
    case JoinedRole:
        return row.joined;
    case CanEnterRole:
        return row.canEnter;
    case BusyRole:
        return row.busy;
    default:
        return {};
    }
}

QHash<int, QByteArray> PublicChannelListModel::roleNames() const
{
    return {{IdRole, "channelId"},      {NameRole, "name"},     {AvatarUrlRole, "avatarUrl"},
            {SubtitleRole, "subtitle"}, {JoinedRole, "joined"}, {CanEnterRole, "canEnter"},
            {BusyRole, "busy"}};
}

void PublicChannelListModel::setRows(QList<Row> rows)
{
    // Example: old ids [a, b] and new [a, b] with b now busy give one dataChanged for row 1. New
    // [b, a] gives a full reset.
    const bool sameIds =
        rows.size() == m_rows.size() && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                                                   [](const Row &a, const Row &b) { return a.id == b.id; });
    if (!sameIds) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // Compares every field, so unchanged rows emit nothing.
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        // The range is the single row, with no roles listed, so every role counts as changed.
        emit dataChanged(index(i), index(i));
    }
}
