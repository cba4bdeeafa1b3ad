#pragma once

#include "models/chat_user.h"

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QSet>

// Users of a user search or a pick, with the letter their grey circle shows and whether they are
// picked.
class ChatUserListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat list and the new-group sheet")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DisplayNameRole,
        // The upper-cased first character of the name, "?" for an empty one.
        InitialRole,
        PickedRole,
        // The avatar's address; empty without one.
        AvatarUrlRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ChatUser> &users() const { return m_users; }
    void setUsers(QList<ChatUser> users);
    void setPickedIds(QSet<QString> ids);

private:
    QList<ChatUser> m_users;
    QSet<QString> m_pickedIds;
};
