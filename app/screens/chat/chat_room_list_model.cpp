/*
 * Holds the chat list's rooms and works out each row's shown values in data() when asked: the
 * preview, time label, voice cells and selected flag. Voice participants and the selected id are
 * kept apart from the room list, keyed by chat id, so setRooms replaces only the rooms and keeps
 * both. Changes to one row go through rowOf and changed, which emit dataChanged for just the given
 * roles and do nothing when the id has no row.
 */
#include "screens/chat/chat_room_list_model.h"

#include "models/chat_message_preview.h"

namespace {

QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

QVariantList voiceCells(const QList<VoiceParticipant> &participants)
{
    QVariantList cells;
    // Only the first voiceCellLimit participants become cells. With 7 participants, 5 cells are
    // made and VoiceMoreRole gives "+2".
    for (const VoiceParticipant &participant :
         participants.first(std::min<qsizetype>(participants.size(), ChatRoomListModel::voiceCellLimit))) {
        // A participant without a name gets "?" so the cell still shows a label.
        const QString name = participant.name.isEmpty() ? QStringLiteral("?") : participant.name;
        cells.append(QVariantMap{{QStringLiteral("name"), name},
                                 {QStringLiteral("avatarUrl"), optionalText(participant.avatarUrl)}});
    }
    return cells;
}

} // namespace

ChatRoomListModel::ChatRoomListModel(ChatDates dates, QObject *parent)
    : QAbstractListModel(parent), m_dates(std::move(dates))
{}

int ChatRoomListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rooms.size());
}

QVariant ChatRoomListModel::data(const QModelIndex &index, int role) const
{
    // Invalid indices and child indices are turned away here, so the row used below is in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatRoom &room = m_rooms.at(index.row());
    switch (role) {
    case IdRole:
        return room.id;
    case NameRole:
        return room.name;
    case TypeRole:
        return room.type;
    case AvatarUrlRole:
        return optionalText(room.avatarUrl);
    case PreviewRole:
        return room.lastMessage ? ChatMessagePreview::humanizeMessage(*room.lastMessage)
                                : QStringLiteral("Noch keine Nachrichten");
    case TimeLabelRole:
        return room.lastMessage ? m_dates.rowTime(room.lastMessage->createdAt.toLocalTime()) : QString();
    case UnreadCountRole:
        return room.unreadCount;
    case VoiceCellsRole:
        return voiceCells(m_voice.value(room.id));
    case VoiceMoreRole: {
        // A chat without an entry gets an empty list. For example, 3 participants give -2 and so
        // empty text, while 8 give "+3".
        const qsizetype more = m_voice.value(room.id).size() - voiceCellLimit;
        return more > 0 ? QStringLiteral("+%1").arg(more) : QString();
    }
    case SelectedRole:
        // An empty selected id matches no room, not even one whose id is empty.
        return !m_selectedChatId.isEmpty() && room.id == m_selectedChatId;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatRoomListModel::roleNames() const
{
    return {{IdRole, "chatId"},
            {NameRole, "name"},
            {TypeRole, "chatType"},
            {AvatarUrlRole, "avatarUrl"},
            {PreviewRole, "preview"},
            {TimeLabelRole, "timeLabel"},
            {UnreadCountRole, "unreadCount"},
            {VoiceCellsRole, "voiceCells"},
            {VoiceMoreRole, "voiceMore"},
            {SelectedRole, "selected"}};
}

std::optional<ChatRoom> ChatRoomListModel::findRoom(const QString &chatId) const
{
    const int row = rowOf(chatId);
    return row < 0 ? std::nullopt : std::optional<ChatRoom>(m_rooms.at(row));
}

void ChatRoomListModel::setRooms(QList<ChatRoom> rooms)
{
    // Views drop and reread every row; the voice entries and the selected id stay as they are.
    beginResetModel();
    m_rooms = std::move(rooms);
    endResetModel();
}

void ChatRoomListModel::clearUnread(const QString &chatId)
{
    const int row = rowOf(chatId);
    // Unknown chats and rooms already at 0 emit no change.
    if (row < 0 || m_rooms[row].unreadCount == 0)
        return;
    m_rooms[row].unreadCount = 0;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {UnreadCountRole});
}

void ChatRoomListModel::setVoiceParticipants(const QString &chatId, QList<VoiceParticipant> participants)
{
    // Removing the entry leaves both the cells and the "+N" text empty for that chat.
    if (participants.isEmpty())
        m_voice.remove(chatId);
    else
        m_voice.insert(chatId, std::move(participants));
    changed(chatId, {VoiceCellsRole, VoiceMoreRole});
}

void ChatRoomListModel::setSelectedChatId(const QString &chatId)
{
    if (chatId == m_selectedChatId)
        return;
    // Both the old and the new row are refreshed; changed skips an empty id or one without a row.
    const QString previous = std::exchange(m_selectedChatId, chatId);
    changed(previous, {SelectedRole});
    changed(chatId, {SelectedRole});
}

int ChatRoomListModel::rowOf(const QString &chatId) const
{
    // This is a linear search, and with duplicate ids the first matching row wins.
    for (int row = 0; row < m_rooms.size(); ++row) {
        if (m_rooms.at(row).id == chatId)
            return row;
    }
    return -1;
}

void ChatRoomListModel::changed(const QString &chatId, const QList<int> &roles)
{
    const int row = rowOf(chatId);
    if (row < 0)
        return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}
