#pragma once

#include "models/chat_room.h"
#include "models/voice_participant.h"
#include "navigation/call_page_opener.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class ChatService;
struct VoiceParticipantsEvent;

// The chat-wide figures of the desktop shell: the connection, the unread totals the rail shows,
// the last room list and the running voice calls of the user's chats, as the right panel's cards.
class ShellChatState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the desktop shell")
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(int directUnread READ directUnread NOTIFY badgesChanged)
    Q_PROPERTY(int otherUnread READ otherUnread NOTIFY badgesChanged)
    Q_PROPERTY(int mentionCount READ mentionCount NOTIFY badgesChanged)
    Q_PROPERTY(QString directUnreadText READ directUnreadText NOTIFY badgesChanged)
    Q_PROPERTY(QString otherUnreadText READ otherUnreadText NOTIFY badgesChanged)
    // Cards of the running calls, most participants first: {chatId, title, participantCount,
    // subtitle, joinable}.
    Q_PROPERTY(QVariantList runningCalls READ runningCalls NOTIFY callsChanged)
    // The active chat's card; empty when the chat is not among the rooms.
    Q_PROPERTY(QVariantMap activeChatCard READ activeChatCard NOTIFY callsChanged)

public:
    struct Dependencies
    {
        ChatService &chat;
        // The shell's own name: lower case, trimmed, empty until read.
        std::function<QString()> ownName;
        // None: joining does nothing.
        CallPageOpener openCallPage = {};
    };

    struct Badges
    {
        int directUnread = 0;
        int otherUnread = 0;
        int mentionCount = 0;
        bool operator==(const Badges &) const = default;
    };

    explicit ShellChatState(Dependencies dependencies, QObject *parent = nullptr);

    static Badges badgesFor(const QList<ChatRoom> &rooms, const QString &ownName, const QString &ownId);
    static bool isMentionedInRoom(const ChatRoom &room, const QString &ownName, const QString &ownId);
    // A badge's number; "99+" from 100 on.
    static QString badgeText(int count);
    static QString roomTitle(const ChatRoom &room);
    // The first three names that are not blank.
    static QStringList participantNames(const QList<VoiceParticipant> &participants);

    bool connected() const { return m_connected; }
    int directUnread() const { return m_badges.directUnread; }
    int otherUnread() const { return m_badges.otherUnread; }
    int mentionCount() const { return m_badges.mentionCount; }
    QString directUnreadText() const { return badgeText(m_badges.directUnread); }
    QString otherUnreadText() const { return badgeText(m_badges.otherUnread); }
    const QList<ChatRoom> &rooms() const { return m_rooms; }
    const QHash<QString, QList<VoiceParticipant>> &voiceParticipantsByChat() const { return m_voice; }
    QVariantList runningCalls() const;
    QVariantMap activeChatCard() const;

    // The chat the shell shows; empty for none.
    void setActiveChatId(const QString &chatId);
    // Opens the call of a room of the list.
    Q_INVOKABLE void join(const QString &chatId);

signals:
    void connectedChanged();
    void badgesChanged();
    void callsChanged();

private:
    void handleRoomsUpdate(const QList<ChatRoom> &rooms);
    void handleVoiceParticipants(const VoiceParticipantsEvent &update);
    const ChatRoom *roomById(const QString &chatId) const;
    QVariantMap cardFor(const ChatRoom &room) const;

    Dependencies m_deps;
    bool m_connected = false;
    Badges m_badges;
    QList<ChatRoom> m_rooms;
    QHash<QString, QList<VoiceParticipant>> m_voice;
    QString m_activeChatId;
};
