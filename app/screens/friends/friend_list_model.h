#pragma once

#include "screens/friends/friend_entry.h"

#include <QAbstractListModel>
#include <QQmlEngine>

#include <functional>

// One section of the friends page, in the server's order. Online state and status are computed
// from the page's clock whenever a row is read.
class FriendListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the friends page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        LabelRole,
        StatusRole,
        OnlineRole,
        // Empty when there is none or it is blank.
        AvatarUrlRole,
    };
    Q_ENUM(Role)

    // `now`: whole seconds since the Unix epoch.
    explicit FriendListModel(std::function<qint64()> now, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    const QList<FriendEntry> &entries() const { return m_entries; }
    void setEntries(QList<FriendEntry> entries);

signals:
    void countChanged();

private:
    std::function<qint64()> m_now;
    QList<FriendEntry> m_entries;
};
