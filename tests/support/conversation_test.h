#pragma once

#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "fake_audio_player.h"
#include "fake_sound_effects.h"
#include "navigation/call_page_opener.h"
#include "reveal_count.h"
#include "screens/chat/chat_screen.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/events/card_action_service.h"
#include "socket_double.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>

class Router;

inline const QString kalleChat = QStringLiteral("chat-kalle");

// 2031-01-01T00:00:00Z plus `seconds`.
inline UtcTime timeAt(qint64 seconds)
{
    return UtcTime::fromMicrosecondsSinceEpoch(1'924'992'000'000'000 + seconds * 1'000'000);
}

inline ChatMessage serverMessage(const QString &id, qint64 seconds,
                                 const QString &senderId = ChatRestFixture::kalleId)
{
    ChatMessage message;
    message.id = id;
    message.chatId = kalleChat;
    message.senderId = senderId;
    message.senderName = QStringLiteral("Kalle");
    message.body = QStringLiteral("Text %1").arg(id);
    message.createdAt = timeAt(seconds);
    message.createdAtFromServer = true;
    return message;
}

inline QJsonObject messageJson(const ChatMessage &message)
{
    QJsonObject json{{QStringLiteral("id"), message.id},
                     {QStringLiteral("chatId"), message.chatId},
                     {QStringLiteral("senderId"), message.senderId},
                     {QStringLiteral("senderName"), message.senderName},
                     {QStringLiteral("body"), message.body},
                     {QStringLiteral("type"), message.type},
                     {QStringLiteral("createdAt"), message.createdAt.toIsoString()}};
    if (message.localId)
        json.insert(QStringLiteral("localId"), *message.localId);
    if (message.mediaUrl)
        json.insert(QStringLiteral("mediaUrl"), *message.mediaUrl);
    return json;
}

inline QCoro::Task<> finished(QFuture<void> run)
{
    co_await run;
}

// A conversation against the test double, for the tests of the timeline and of its page: the
// services, a socket to push events through, the cache, the queue and the server's messages.
class ConversationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    std::unique_ptr<ChatScreenState>
    openPage(const QString &chatId = kalleChat, const QString &chatType = QStringLiteral("direct"),
             const std::optional<QString> &avatarUrl = QStringLiteral("http://127.0.0.1/a.png"),
             const std::optional<QString> &title = QStringLiteral("Kalle"));
    void connectChat();
    // Waits for the load's end: its last reveal request, `reveals` in all (one more when cache,
    // queue or snapshot showed first).
    void waitLoaded(ChatScreenState &page, int reveals = 1);
    void cacheMessages(const QList<ChatMessage> &messages);
    void enqueue(const QString &localId, const QString &body);
    void push(const QString &event, const QJsonObject &payload);
    QJsonArray messageRequests(const QString &chatId = kalleChat);
    std::optional<QString> cursor(const QString &chatId = kalleChat);
    // The cached rows of the chat: id to [body, deleted state, edited at].
    QHash<QString, QStringList> cachedRows(const QString &chatId = kalleChat);
    // A held answer waits for the server's releaseHeld().
    void answerMessages(const QJsonArray &answer, bool held = false, const QString &chatId = kalleChat);
    void addServerMessages(const QList<ChatMessage> &messages);
    // Caches a text, a ride request waiting on the user and an older message of that request.
    void cachePendingRide(const QString &requestId);

    ChatRestFixture m_fx;
    std::unique_ptr<SocketDouble> m_sockets;
    std::unique_ptr<ChatScreenFixture> m_services;
    std::unique_ptr<ChatPrefetchService> m_prefetch;
    std::unique_ptr<FakeSoundEffects> m_soundEffects;
    std::unique_ptr<ChatSoundService> m_sounds;
    std::map<const ChatScreenState *, std::unique_ptr<RevealCount>> m_reveals;
    // The next page's return location and router.
    std::optional<QString> m_returnTo;
    QPointer<Router> m_router;
    std::unique_ptr<CardActionService> m_cardActions;
    QList<CallPageRequest> m_calls;
    FakeAudioPlayer m_audio;
};
