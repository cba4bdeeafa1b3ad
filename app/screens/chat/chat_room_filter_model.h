#pragma once

#include "models/chat_room.h"

#include <QQmlEngine>
#include <QSortFilterProxyModel>

class ChatRoomListModel;

// The chat list's rows: the rooms that pass the three kind chips and the name query, unread
// direct and event chats first, then by the time of the last message, newest first. Equal keys
// keep the room list's order.
class ChatRoomFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat list")

public:
    struct Filter
    {
        bool showContacts = true;
        bool showGroups = true;
        bool showEvents = true;
        // Trimmed; empty: every name.
        QString query;

        bool operator==(const Filter &) const = default;
    };

    explicit ChatRoomFilterModel(ChatRoomListModel &rooms, QObject *parent = nullptr);

    // The order of the list, also used to pick the chats to prefetch.
    static bool comesBefore(const ChatRoom &a, const ChatRoom &b);
    // Whether the chips let the room's type through.
    static bool passesChips(const ChatRoom &room, const Filter &filter);

    const Filter &filter() const { return m_filter; }
    void setFilter(Filter filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    ChatRoomListModel &m_rooms;
    Filter m_filter;
};
