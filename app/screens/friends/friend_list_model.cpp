/*
 * Exposes FriendEntry rows to QML through named roles. Status and online state are computed from
 * the injected clock on every data() call, so they change only when the view reads a row again.
 * setEntries replaces all rows with a model reset.
 */
#include "screens/friends/friend_list_model.h"

FriendListModel::FriendListModel(std::function<qint64()> now, QObject *parent)
    : QAbstractListModel(parent), m_now(std::move(now))
{}

int FriendListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant FriendListModel::data(const QModelIndex &index, int role) const
{
    // Invalid indexes and child indexes get an empty variant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FriendEntry &entry = m_entries.at(index.row());
    switch (role) {
    case IdRole:
        return entry.id;
    case LabelRole:
        return entry.label();
    case StatusRole:
        return entry.statusLabel(m_now());
    case OnlineRole:
        return entry.isOnline(m_now());
    case AvatarUrlRole:
        // A whitespace-only URL counts as none; any other URL is returned untrimmed.
        return entry.avatarUrl.value_or(QString()).trimmed().isEmpty() ? QString() : *entry.avatarUrl;
    default:
        return {};
    }
}

QHash<int, QByteArray> FriendListModel::roleNames() const
{
    return {{IdRole, "entryId"},
            {LabelRole, "label"},
            {StatusRole, "status"},
            {OnlineRole, "online"},
            {AvatarUrlRole, "avatarUrl"}};
}

void FriendListModel::setEntries(QList<FriendEntry> entries)
{
    // The size is compared before the move, because afterwards m_entries holds the new list;
    // countChanged fires only when the row count differs.
    const bool countChanges = entries.size() != m_entries.size();
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    if (countChanges)
        emit countChanged();
}
