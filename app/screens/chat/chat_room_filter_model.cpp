/*
 * Filters and orders the chat list's rows on top of a ChatRoomListModel. filterAcceptsRow checks
 * passesChips and then the name query, and lessThan calls comesBefore on the two source rooms.
 * setFilter re-runs the filter only when the filter actually changed, and dynamic sorting keeps
 * the order current as source rows change.
 */
#include "screens/chat/chat_room_filter_model.h"

#include "screens/chat/chat_room_list_model.h"

namespace {

// Unread chats that are no groups come first.
int category(const ChatRoom &room)
{
    // For example, a direct room with 3 unread messages gives 0, while a group with 3 unread, or
    // any room with 0 unread, gives 1.
    return room.unreadCount > 0 && room.type != QLatin1StringView("group") ? 0 : 1;
}

// A room without a last message counts as the epoch.
UtcTime lastActivity(const ChatRoom &room)
{
    return room.lastMessage ? room.lastMessage->createdAt : UtcTime();
}

} // namespace

ChatRoomFilterModel::ChatRoomFilterModel(ChatRoomListModel &rooms, QObject *parent)
    : QSortFilterProxyModel(parent), m_rooms(rooms)
{
    setSourceModel(&rooms);
    setDynamicSortFilter(true);
    // The only change of a row's data that moves it.
    setSortRole(ChatRoomListModel::UnreadCountRole);
    // Sorting column 0 turns the proxy's sorting on; lessThan ignores the role and compares the
    // rooms themselves.
    sort(0);
}

bool ChatRoomFilterModel::comesBefore(const ChatRoom &a, const ChatRoom &b)
{
    const int categoryA = category(a);
    const int categoryB = category(b);
    if (categoryA != categoryB)
        return categoryA < categoryB;
    // Within one category the newer last message comes first, and two rooms without a last message
    // tie.
    return lastActivity(a) > lastActivity(b);
}

bool ChatRoomFilterModel::passesChips(const ChatRoom &room, const Filter &filter)
{
    if (room.type == QLatin1StringView("direct"))
        return filter.showContacts;
    if (room.type == QLatin1StringView("event"))
        return filter.showEvents;
    // Any type other than "direct" or "event" falls under the groups chip.
    return filter.showGroups;
}

void ChatRoomFilterModel::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = std::move(filter);
    invalidateFilter();
}

bool ChatRoomFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const ChatRoom &room = m_rooms.room(sourceRow);
    if (!passesChips(room, m_filter))
        return false;
    return m_filter.query.isEmpty() || room.name.contains(m_filter.query, Qt::CaseInsensitive);
}

bool ChatRoomFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return comesBefore(m_rooms.room(left.row()), m_rooms.room(right.row()));
}
