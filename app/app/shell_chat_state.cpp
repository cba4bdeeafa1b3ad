#include "app/shell_chat_state.h"

#include "models/voice_participants_event.h"
#include "services/chat/chat_service.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int namesShown = 3;

} // namespace

ShellChatState::ShellChatState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_connected(m_deps.chat.isConnected())
{
    connect(&m_deps.chat, &ChatService::onConnectionChange, this, [this](bool connected) {
        if (connected == m_connected)
            return;
        m_connected = connected;
        emit connectedChanged();
    });
    connect(&m_deps.chat, &ChatService::onRooms, this, &ShellChatState::handleRoomsUpdate);
    connect(&m_deps.chat, &ChatService::onVoiceParticipants, this, &ShellChatState::handleVoiceParticipants);
}

ShellChatState::Badges ShellChatState::badgesFor(const QList<ChatRoom> &rooms, const QString &ownName,
                                                 const QString &ownId)
{
    Badges badges;
    for (const ChatRoom &room : rooms) {
        if (room.unreadCount <= 0)
            continue;
        const int unread = int(std::min<qint64>(room.unreadCount, std::numeric_limits<int>::max()));
        if (room.type == QLatin1StringView("direct"))
            badges.directUnread += unread;
        else
            badges.otherUnread += unread;
        if (isMentionedInRoom(room, ownName, ownId))
            badges.mentionCount += unread;
    }
    return badges;
}

bool ShellChatState::isMentionedInRoom(const ChatRoom &room, const QString &ownName, const QString &ownId)
{
    const QString body = room.lastMessage ? room.lastMessage->body.toLower() : QString();
    if (body.isEmpty())
        return false;
    for (const QLatin1StringView everyone :
         {QLatin1StringView("@all"), QLatin1StringView("@alle"), QLatin1StringView("@everyone")}) {
        if (body.contains(everyone))
            return true;
    }
    if (!ownName.isEmpty()) {
        if (body.contains(QLatin1Char('@') + ownName))
            return true;
        // The mention picker writes "@[Name|id]".
        const QString markup = QStringLiteral("@[") + ownName;
        if (body.contains(markup + QLatin1Char('|')) || body.contains(markup + QLatin1Char(']')))
            return true;
    }
    const QString id = ownId.trimmed().toLower();
    return !id.isEmpty() && body.contains(QLatin1Char('|') + id + QLatin1Char(']'));
}

QString ShellChatState::badgeText(int count)
{
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QString ShellChatState::roomTitle(const ChatRoom &room)
{
    const QString name = room.name.trimmed();
    if (!name.isEmpty())
        return name;
    if (room.type == QLatin1StringView("event"))
        return QStringLiteral("Event-Chat");
    if (room.type == QLatin1StringView("group"))
        return QStringLiteral("Gruppenchat");
    return QStringLiteral("Direktchat");
}

QStringList ShellChatState::participantNames(const QList<VoiceParticipant> &participants)
{
    QStringList names;
    for (const VoiceParticipant &participant : participants) {
        if (names.size() == namesShown)
            break;
        if (!participant.name.trimmed().isEmpty())
            names.append(participant.name);
    }
    return names;
}

QVariantList ShellChatState::runningCalls() const
{
    QList<const ChatRoom *> running;
    for (const ChatRoom &room : m_rooms) {
        if (!m_voice.value(room.id).isEmpty())
            running.append(&room);
    }
    // Stable: equal counts keep the room order.
    std::stable_sort(running.begin(), running.end(), [this](const ChatRoom *a, const ChatRoom *b) {
        return m_voice.value(a->id).size() > m_voice.value(b->id).size();
    });
    QVariantList cards;
    for (const ChatRoom *room : running)
        cards.append(cardFor(*room));
    return cards;
}

QVariantMap ShellChatState::activeChatCard() const
{
    const ChatRoom *room = roomById(m_activeChatId);
    return room ? cardFor(*room) : QVariantMap();
}

QVariantMap ShellChatState::cardFor(const ChatRoom &room) const
{
    const QList<VoiceParticipant> participants = m_voice.value(room.id);
    const QStringList names = participantNames(participants);
    return {{QStringLiteral("chatId"), room.id},
            {QStringLiteral("title"), roomTitle(room)},
            {QStringLiteral("participantCount"), participants.size()},
            {QStringLiteral("subtitle"),
             names.isEmpty() ? QStringLiteral("Kein aktives Gespräch") : names.join(QStringLiteral(", "))},
            {QStringLiteral("joinable"), !participants.isEmpty()}};
}

void ShellChatState::setActiveChatId(const QString &chatId)
{
    if (chatId == m_activeChatId)
        return;
    m_activeChatId = chatId;
    emit callsChanged();
}

void ShellChatState::join(const QString &chatId)
{
    const ChatRoom *room = roomById(chatId);
    if (!room || !m_deps.openCallPage)
        return;
    m_deps.openCallPage({.chatId = room->id,
                         .title = roomTitle(*room),
                         .avatarUrl = room->avatarUrl,
                         .chatType = knownChatType(room->type),
                         .members = {}});
}

void ShellChatState::handleRoomsUpdate(const QList<ChatRoom> &rooms)
{
    const QString ownName = m_deps.ownName ? m_deps.ownName() : QString();
    const Badges badges = badgesFor(rooms, ownName, m_deps.chat.currentUserId().value_or(QString()));
    if (badges != m_badges) {
        m_badges = badges;
        emit badgesChanged();
    }
    m_rooms = rooms;
    QStringList ids;
    for (const ChatRoom &room : rooms)
        ids.append(room.id);
    m_voice.removeIf([&ids](const auto &entry) { return !ids.contains(entry.key()); });
    emit callsChanged();
    m_deps.chat.requestVoiceParticipantsBatch(ids);
}

void ShellChatState::handleVoiceParticipants(const VoiceParticipantsEvent &update)
{
    if (update.chatId.isEmpty())
        return;
    if (update.participants.isEmpty())
        m_voice.remove(update.chatId);
    else
        m_voice.insert(update.chatId, update.participants);
    emit callsChanged();
}

const ChatRoom *ShellChatState::roomById(const QString &chatId) const
{
    const auto found = std::find_if(m_rooms.cbegin(), m_rooms.cend(),
                                    [&chatId](const ChatRoom &room) { return room.id == chatId; });
    return found == m_rooms.cend() ? nullptr : &*found;
}
