/*
 * Lists users for QML alongside a separate set of picked ids. setUsers resets the whole model,
 * while setPickedIds repaints only the picked role of every row, so picks change without
 * rebuilding delegates.
 */
#include "screens/chat/chat_user_list_model.h"

int ChatUserListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_users.size());
}

QVariant ChatUserListModel::data(const QModelIndex &index, int role) const
{
    // Invalid indexes and child indexes are rejected before m_users is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatUser &user = m_users.at(index.row());
    switch (role) {
    case IdRole:
        return user.id;
    case DisplayNameRole:
        return user.displayName;
    case InitialRole:
        return user.displayName.isEmpty() ? QStringLiteral("?") : user.displayName.first(1).toUpper();
    case PickedRole:
        return m_pickedIds.contains(user.id);
    case AvatarUrlRole:
        return user.avatarUrl.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatUserListModel::roleNames() const
{
    return {{IdRole, "userId"},
            {DisplayNameRole, "displayName"},
            {InitialRole, "initial"},
            {PickedRole, "picked"},
            {AvatarUrlRole, "avatarUrl"}};
}

void ChatUserListModel::setUsers(QList<ChatUser> users)
{
    // A full reset, since the new list may share nothing with the old one.
    beginResetModel();
    m_users = std::move(users);
    endResetModel();
}

void ChatUserListModel::setPickedIds(QSet<QString> ids)
{
    m_pickedIds = std::move(ids);
    // With no users, no signal is sent, because index(0) would be invalid.
    if (!m_users.isEmpty())
        emit dataChanged(index(0), index(int(m_users.size()) - 1), {PickedRole});
}
