/*
 * Tests how ChatService builds, keeps, rebuilds and drops its socket connection, how it reads
 * incoming socket events and what it sends out. TestServer answers the REST calls and records
 * contract failures. SocketDouble plays the socket side on top of that server and can cut the line
 * through a relay port, and FakeConnectivity reports network changes. StreamRecorder turns every
 * signal the service publishes into one text line in arrival order, so a test can compare whole
 * sequences. init resets the server, preferences, network state and clock before each test, and
 * fastTiming supplies shortened timers plus a clock the test can hold still and move by hand.
 */
#include "api/app_server.h"
#include "api/session_refusal.h"
#include "app/desktop_shell_state.h"
#include "fake_connectivity.h"
#include "log_capture.h"
#include "manual_timer.h"
#include "memory_preferences.h"
#include "root_view_fixture.h"
#include "services/chat/chat_service.h"
#include "services/session/desktop_auth.h"
#include "services/session/local_session.h"
#include "socket_double.h"
#include "test_server.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Two accounts to sign in with. The admin pair lets a test switch the session to another account
// or keep the token and change only the user id.
const QString aliceToken = QStringLiteral("test-token-alice");
const QString aliceId = QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f");
const QString adminToken = QStringLiteral("test-token-admin");
const QString adminId = QStringLiteral("6f1c2b9e-3d4a-4c1e-9b7a-2a5d8e0f1c33");

// Builds one entry of the room list in the shape the /api/chats answer takes in seedRooms. For
// example, room("c1", 3) gives {"id":"c1","unread_count":3}.
QJsonObject room(const QString &id, int unreadCount)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("unread_count"), unreadCount}};
}

// Turns a value into the text that follows the stream name in a recorded entry. QJsonObject keeps
// its keys sorted, so object text always lists keys alphabetically, and the expected strings in
// the tests follow that order. Any other value goes through toString, so a number, an array or an
// absent value yields empty text.
QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// The records of the typed signals, as JSON under the keys the server uses.
QJsonObject jsonOf(const PresenceEvent &presence)
{
    // Carries userId as the record holds it. The presence rows in incomingEvents expect a number
    // (42) and null, so the value is not forced to a string here.
    return {{QStringLiteral("userId"), presence.userId}, {QStringLiteral("online"), presence.online}};
}

QJsonObject jsonOf(const TypingEvent &typing)
{
    // Maps the enum onto the event name's suffix: typing:start is recorded with "start" and
    // typing:stop with "stop".
    return {{QStringLiteral("chatId"), typing.chatId},
            {QStringLiteral("userId"), typing.userId},
            {QStringLiteral("state"), typing.state == TypingEvent::State::Start ? "start" : "stop"}};
}

QJsonObject jsonOf(const ReactionEvent &reaction)
{
    // One key per emoji with its count. If an emoji appeared twice, insert would keep only its
    // last count.
    QJsonObject counts;
    for (const ReactionCounts::Entry &entry : reaction.reactions.entries())
        counts.insert(entry.emoji, entry.count);
    QJsonObject json{{QStringLiteral("reactions"), counts}};
    // Optional fields are written only when set, so an absent field is missing from the text
    // rather than null. The end marker in incomingEvents is therefore just
    // {"messageId":"end","reactions":{}}.
    if (reaction.messageId)
        json.insert(QStringLiteral("messageId"), *reaction.messageId);
    if (reaction.changedByUserId)
        json.insert(QStringLiteral("changedByUserId"), *reaction.changedByUserId);
    if (reaction.changedToEmoji)
        json.insert(QStringLiteral("changedToEmoji"), *reaction.changedToEmoji);
    return json;
}

QJsonObject jsonOf(const MessageDeletedEvent &deleted)
{
    // The record's messageId goes under "id", and deletedState is written even when the payload
    // had none, which shows the default the service fills in.
    return {{QStringLiteral("id"), deleted.messageId},
            {QStringLiteral("deletedState"), deleted.deletedState}};
}

QJsonObject jsonOf(const MessageEditedEvent &edit)
{
    QJsonObject json{{QStringLiteral("messageId"), edit.messageId}, {QStringLiteral("body"), edit.body}};
    // Present only when the service could read the time. An unreadable editedAt leaves the record
    // with just body and messageId.
    if (edit.editedAt)
        json.insert(QStringLiteral("editedAt"), edit.editedAt->toIsoString());
    return json;
}

QJsonObject jsonOf(const VoiceParticipantsEvent &update)
{
    QJsonArray participants;
    for (const VoiceParticipant &participant : update.participants) {
        // Each participant carries identity and name, with avatarUrl only when the record has one.
        QJsonObject json{{QStringLiteral("identity"), participant.identity},
                         {QStringLiteral("name"), participant.name}};
        if (participant.avatarUrl)
            json.insert(QStringLiteral("avatarUrl"), *participant.avatarUrl);
        participants.append(json);
    }
    return {{QStringLiteral("chatId"), update.chatId}, {QStringLiteral("participants"), participants}};
}

// A clock that stands still until the test moves it, or follows real time.
struct TestClock
{
    // While false, fastTiming's now returns the real current time, and advance has no effect on
    // the service.
    bool manual = false;
    // The instant the manual clock starts from. init restores it before each test, and the tests
    // only move it forward by set amounts, so only those differences matter.
    QDateTime current = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000);

    void advance(std::chrono::milliseconds by) { current = current.addMSecs(by.count()); }
};

// Every broadcast signal of a service in arrival order, as "stream value" texts.
class StreamRecorder : public QObject
{
public:
    // Every connection uses the recorder as its context, so recording stops when the recorder is
    // destroyed. A recorder made after a connect therefore starts with no entries from it.
    explicit StreamRecorder(ChatService &service)
    {
        connect(&service, &ChatService::onMessage, this, [this](const ChatMessage &message) {
            // A message is recorded as its id, chat id and body joined by spaces, for example
            // "message m1 c1 Moin 🤘".
            add("message", QStringList{message.id, message.chatId, message.body}.join(QLatin1Char(' ')));
        });
        connect(&service, &ChatService::onRooms, this, [this](const QList<ChatRoom> &rooms) {
            QStringList texts;
            // Each room becomes id:unreadCount, so the list c1 with 3 and c2 with 0 is recorded as
            // "rooms [c1:3,c2:0]".
            for (const ChatRoom &room : rooms)
                texts.append(room.id + QLatin1Char(':') + QString::number(room.unreadCount));
            add("rooms", QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']'));
        });
        // Typed records go through follow, which picks the matching jsonOf for each signal.
        follow(service, &ChatService::onPresence, "presence");
        follow(service, &ChatService::onTyping, "typing");
        follow(service, &ChatService::onReaction, "reaction");
        follow(service, &ChatService::onMessageDeleted, "deleted");
        // Signals without a payload are recorded as the bare stream name: add trims the trailing
        // space left by the empty value.
        connect(&service, &ChatService::onStreamerUpdate, this, [this] { add("streamer", {}); });
        follow(service, &ChatService::onVoiceParticipants, "voice");
        follow(service, &ChatService::onMessageEdited, "edited");
        connect(&service, &ChatService::onBeerUpdate, this, [this] { add("beer", {}); });
        connect(&service, &ChatService::onSocketConnect, this, [this] { add("socketConnect", {}); });
        // The bool becomes "connection true" or "connection false".
        connect(&service, &ChatService::onConnectionChange, this, [this](bool up) { add("connection", up); });
        connect(&service, &ChatService::onReadAck, this, [this](const QString &id) { add("readAck", id); });
    }

    // Record is deduced from the signal's parameter type, so the right jsonOf overload is chosen
    // at compile time. The stream pointer is captured by value and read at each emission, so it
    // must point at a string literal or other storage that outlives the recorder.
    template <typename Record>
    void follow(ChatService &service, void (ChatService::*signal)(const Record &), const char *stream)
    {
        connect(&service, signal, this,
                [this, stream](const Record &record) { add(stream, jsonOf(record)); });
    }

    void add(const char *stream, const QJsonValue &value)
    {
        // trimmed removes the space that remains when compact returns empty text, which keeps
        // "streamer" and "beer" free of trailing spaces.
        entries.append((QString::fromLatin1(stream) + QLatin1Char(' ') + compact(value)).trimmed());
    }
    // Matches a whole entry only, so "connection true" does not match "connection true2".
    bool has(const QString &entry) const { return entries.contains(entry); }
    // Entries are matched on the stream name followed by a space. Passing "connection" removes
    // "connection true" and "connection false" and leaves every other stream, including ones whose
    // names merely begin with the same letters.
    QStringList without(const QString &stream) const
    {
        QStringList kept;
        for (const QString &entry : entries) {
            if (!entry.startsWith(stream + QLatin1Char(' ')))
                kept.append(entry);
        }
        return kept;
    }

    // Public so that publishedConnect and tests can clear it or count within it directly.
    QStringList entries;
};

// The service publishes its connect a turn of the event loop after the socket is up: waits for that,
// then records afresh.
bool publishedConnect(StreamRecorder &streams)
{
    if (!QTest::qWaitFor([&streams] { return streams.has(QStringLiteral("connection true")); }, 20000))
        return false;
    // Clearing drops the socketConnect and connection entries of the first connect, so later
    // comparisons start with what the test itself causes.
    streams.entries.clear();
    return true;
}

} // namespace

// QtTest runs each private slot as a test case, calling init before each one. The members below
// are shared by all tests.
class TestChatServiceConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void initWithoutTokenBuildsNothing();
    void secondInitBuildsNoSecondSocket();
    void initWithoutTokenLeavesTheSocketAlone();
    void changedSessionRebuildsTheSocket_data();
    void changedSessionRebuildsTheSocket();
    void serverOutageEndsWithinOneWatchdogPeriod_data();
    void serverOutageEndsWithinOneWatchdogPeriod();
    void stepsActAtMostOncePerSpacing();
    void longSilenceRebuildsTheSocket_data();
    void longSilenceRebuildsTheSocket();
    void connectPublishesInOrder();
    void incomingEvents_data();
    void incomingEvents();
    void outgoingEmits();
    void textAndMediaNeedAConnection();
    void presencePingRunsUntilDisconnect();
    void clearSessionLeavesNothingToReconnect();
    void markReadOnADisconnectedSocket();
    void markReadWithoutRooms();
    void clearSessionDropsWhatItsSessionPublished();
    void givingUpRetriesAfterADelay();
    void shellFirstFrameStartsTheConnection_data();
    void shellFirstFrameStartsTheConnection();
    void refusedTokenEndsTheSessionOnce_data();
    void refusedTokenEndsTheSessionOnce();

private:
    // The AppServer is appended before the service is built, so the REST side the service
    // references already exists and is kept for the rest of the run.
    std::unique_ptr<ChatService> makeService(const QString &url, ChatService::Timing timing);
    std::unique_ptr<ChatService> makeService(const QString &url) { return makeService(url, fastTiming()); }
    ChatService::Timing fastTiming();
    void signIn(const QString &token, const QString &userId);
    // Blocks on the init coroutine and returns its result, which is false when no token was
    // stored.
    bool initService(ChatService &service) { return QCoro::waitFor(service.init()); }
    // The number of socket handshakes the server refused so far, taken from its contract failures.
    int refusedAttempts();
    // The room list as the server answers it, fetched by the service; every event published
    // before has been delivered when this returns.
    void seedRooms(ChatService &service, const QJsonArray &rooms);

    TestServer m_server;
    // Built from m_server in its initializer, so it must stay declared after m_server to be
    // constructed after it.
    SocketDouble m_sockets{m_server};
    // One network manager shared by every AppServer made during the run.
    QNetworkAccessManager m_network;
    // The store where signIn writes the session and from which each service reads it. It is
    // emptied before each test.
    MemoryPreferences m_preferences;
    // One road per service made, kept until the test case ends.
    std::vector<std::unique_ptr<AppServer>> m_appServers;
    // Set online again before each test, because several tests switch it off and on to trigger
    // reconnect steps.
    FakeConnectivity m_connectivity;
    // Replaced with a fresh TestClock before each test, so a manual clock or an advanced time
    // never carries over.
    TestClock m_clock;
};

void TestChatServiceConnection::initTestCase()
{
    // The server starts once for the whole run. If it fails, every test is skipped and its error
    // text is reported.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void TestChatServiceConnection::init()
{
    // Clears queued answers, recorded requests and contract failures from the previous test, since
    // counts like refusedAttempts read them from the start.
    m_server.reset();
    m_preferences.clear();
    m_connectivity.setOnline(true);
    // Also turns the manual clock off again, so now follows real time unless a test sets manual.
    m_clock = TestClock{};
}

// The real rules scaled down twenty times.
ChatService::Timing TestChatServiceConnection::fastTiming()
{
    // random always returns 0.0, so any value the service derives from it is the same on every
    // run. now reads m_clock at each call through this, so setting manual or advancing the clock
    // affects a service made earlier.
    return {
        .watchdogInterval = 400ms,
        .attemptSpacing = 150ms,
        .rebuildAfter = 1250ms,
        .presenceInterval = 1500ms,
        .reconnectFailedDelay = 150ms,
        .reconnectionDelay = 100ms,
        .reconnectionDelayMax = 1500ms,
        .connectTimeout = 5000ms,
        .random = [] { return 0.0; },
        .now = [this] { return m_clock.manual ? m_clock.current : QDateTime::currentDateTime(); },
    };
}

std::unique_ptr<ChatService> TestChatServiceConnection::makeService(const QString &url,
                                                                    ChatService::Timing timing)
{
    // The vector holds unique_ptrs, so growing it never moves an AppServer. The reference handed
    // to the service through back() stays valid until the test case ends.
    m_appServers.push_back(std::make_unique<AppServer>(m_network, &m_preferences, url));
    return std::make_unique<ChatService>(&m_preferences, &m_connectivity, url, std::move(timing),
                                         ChatService::RestServices{.server = *m_appServers.back()});
}

void TestChatServiceConnection::seedRooms(ChatService &service, const QJsonArray &rooms)
{
    // Queues the answer the next request to /api/chats receives, with the given rooms as its body.
    m_server.setNextAnswer({.path = QStringLiteral("/api/chats"), .body = rooms});
    // The spy exists before fetchChats starts, so a publication made while the fetch runs is
    // counted.
    QSignalSpy published(&service, &ChatService::onRooms);
    QCOMPARE(QCoro::waitFor(service.fetchChats()).size(), rooms.size());
    // QTRY waits because the room list can be published after fetchChats has already returned its
    // result.
    QTRY_COMPARE(published.size(), 1);
}

void TestChatServiceConnection::signIn(const QString &token, const QString &userId)
{
    // The two preference keys the service reads its token and user id from on init.
    m_preferences.setString(QStringLiteral("chat_jwt"), token);
    m_preferences.setString(QStringLiteral("chat_user_id"), userId);
}

int TestChatServiceConnection::refusedAttempts()
{
    int count = 0;
    // Each failure counts once when its method is SOCKET. The comparison's bool adds 0 or 1.
    for (const QJsonValue &failure : m_server.contractFailures())
        count += failure.toObject().value(QStringLiteral("method")).toString() == QLatin1StringView("SOCKET");
    return count;
}

// No signIn, so the preferences cleared by init hold no token.
void TestChatServiceConnection::initWithoutTokenBuildsNothing()
{
    auto service = makeService(m_server.baseUrl());
    QVERIFY(!initService(*service));
    QVERIFY(!service->token());
    // Each of these would start a connection step for a service that had a session: a network drop
    // and return, then an explicit reconnect.
    m_connectivity.setOnline(false);
    m_connectivity.setOnline(true);
    service->reconnect();
    // The watchdog would tick every 400 ms if it had been started.
    QVERIFY(!QTest::qWaitFor([&] { return !m_sockets.connections().isEmpty(); }, 1000));
    // qWaitFor returned false, so no socket was opened within the second, which spans two watchdog
    // periods.
    QVERIFY(!service->isConnected());
}

void TestChatServiceConnection::secondInitBuildsNoSecondSocket()
{
    signIn(aliceToken, aliceId);
    auto service = makeService(m_server.baseUrl());
    QSignalSpy changed(service.get(), &ChatService::isConnectedChanged);
    // The second init runs before the first connect has completed and still adds no socket.
    QVERIFY(initService(*service));
    QVERIFY(initService(*service));
    QTRY_VERIFY(service->isConnected());
    // Exactly one change, to connected, even after two inits.
    QCOMPARE(changed.size(), 1);
    QVERIFY(initService(*service));
    QCOMPARE(service->token(), aliceToken);
    QCOMPARE(service->currentUserId(), aliceId);

    const QJsonArray connections = m_sockets.connections();
    QCOMPARE(connections.size(), 1);
    // The handshake carried the stored token in its auth object.
    QCOMPARE(connections.first().toObject().value(QStringLiteral("auth")).toObject(),
             (QJsonObject{{QStringLiteral("token"), aliceToken}}));
    // No disconnect reason recorded, so the first socket is still open.
    QVERIFY(connections.first().toObject().value(QStringLiteral("disconnectReason")).isNull());

    // A socket that the server sent away reports the loss and is connected again by the
    // reconnect step that every disconnect starts; the next init adds no socket. (The moment
    // without a connection can be shorter than a poll on a busy machine: the changes count it.)
    changed.clear();
    m_sockets.disconnectSockets(false);
    // Two changes: the loss, then the reconnect.
    QTRY_COMPARE(changed.size(), 2);
    QVERIFY(service->isConnected());
    // The reconnect shows up as a second recorded connection.
    QCOMPARE(m_sockets.connections().size(), 2);
    QVERIFY(initService(*service));
    QVERIFY(service->isConnected());
    // The init after the reconnect keeps that socket, so the count stays at two.
    QCOMPARE(m_sockets.connections().size(), 2);
}

void TestChatServiceConnection::initWithoutTokenLeavesTheSocketAlone()
{
    signIn(aliceToken, aliceId);
    auto service = makeService(m_server.baseUrl());
    QVERIFY(initService(*service));
    QTRY_VERIFY(service->isConnected());

    // Only the token is removed; the user id stays stored.
    m_preferences.remove(QStringLiteral("chat_jwt"));
    QVERIFY(!initService(*service));
    QVERIFY(!service->token());
    // An init without a token leaves the running socket and its connected state in place.
    QVERIFY(service->isConnected());
    // Returns false, so the double kept an open socket for the whole 500 ms.
    QVERIFY(!QTest::qWaitFor([&] { return m_sockets.socketIds().isEmpty(); }, 500));
}

void TestChatServiceConnection::changedSessionRebuildsTheSocket_data()
{
    QTest::addColumn<QString>("newToken");
    QTest::addColumn<QString>("newUserId");
    QTest::newRow("another account") << adminToken << adminId;
    // The same token with another user id counts as a changed session and rebuilds as well.
    QTest::newRow("same token, another user id") << aliceToken << adminId;
}

void TestChatServiceConnection::changedSessionRebuildsTheSocket()
{
    QFETCH(QString, newToken);
    QFETCH(QString, newUserId);
    signIn(aliceToken, aliceId);
    auto service = makeService(m_server.baseUrl());
    StreamRecorder streams(*service);
    QVERIFY(initService(*service));
    QVERIFY(publishedConnect(streams));

    signIn(newToken, newUserId);
    QVERIFY(initService(*service));
    QCOMPARE(service->token(), newToken);
    QCOMPARE(service->currentUserId(), newUserId);
    // The rebuild adds a second connection, whose handshake carries the new token.
    QTRY_COMPARE(m_sockets.connections().size(), 2);
    const QJsonArray connections = m_sockets.connections();
    QCOMPARE(connections.at(1).toObject().value(QStringLiteral("auth")).toObject(),
             (QJsonObject{{QStringLiteral("token"), newToken}}));
    // The first socket was closed from the client side, which is the reason the double records.
    QTRY_COMPARE(
        m_sockets.connections().first().toObject().value(QStringLiteral("disconnectReason")).toString(),
        QStringLiteral("client namespace disconnect"));
    QTRY_VERIFY(streams.has(QStringLiteral("connection true")));
    // The old socket's goodbye reports the loss, then the new socket its connect.
    QCOMPARE(streams.entries,
             (QStringList{QStringLiteral("connection false"), QStringLiteral("socketConnect"),
                          QStringLiteral("connection true")}));
    // The old socket is gone, leaving one open socket.
    QCOMPARE(m_sockets.socketIds().size(), 1);
}

void TestChatServiceConnection::serverOutageEndsWithinOneWatchdogPeriod_data()
{
    // How long the relay stays closed, in milliseconds.
    QTest::addColumn<int>("outageMs");
    // Whether the socket from before the outage comes back, rather than a rebuilt one.
    QTest::addColumn<bool>("socketKept");
    // A tenth of the 10 s and 40 s outages they stand for, on timers a tenth of the real ones.
    QTest::newRow("10 s") << 1000 << true;
    QTest::newRow("40 s") << 4000 << false;
}

void TestChatServiceConnection::serverOutageEndsWithinOneWatchdogPeriod()
{
    QFETCH(int, outageMs);
    QFETCH(bool, socketKept);
    signIn(aliceToken, aliceId);
    const int port = m_sockets.openRelay();
    ChatService::Timing timing = fastTiming();
    // Every spacing is twice the fast value. With rebuildAfter at 2500 ms, the 1000 ms outage
    // stays under the threshold and keeps its socket, while the 4000 ms one passes it and is
    // rebuilt.
    timing.watchdogInterval = 800ms;
    timing.attemptSpacing = 300ms;
    timing.rebuildAfter = 2500ms;
    timing.reconnectionDelay = 200ms;
    timing.reconnectionDelayMax = 3000ms;
    auto service = makeService(m_sockets.relayUrl(port), timing);
    QVERIFY(initService(*service));
    QTRY_VERIFY(service->isConnected());

    // closeRelay returns how many connections it cut; one means the service's only socket.
    QCOMPARE(m_sockets.closeRelay(), 1);
    QTRY_VERIFY(!service->isConnected());
    // Held by the socket of the moment: it reaches the server only if that socket survives.
    service->sendTypingStart(QStringLiteral("held"));

    QElapsedTimer sinceReturn;
    // The relay reopens after the outage on the event loop, with this as context, while the wait
    // below runs. sinceReturn starts at that moment.
    QTimer::singleShot(outageMs, this, [&] {
        m_sockets.openRelay(port);
        sinceReturn.start();
    });
    // Read when the connect is published, not when a poll of the test notices it.
    qint64 connectedAfter = -1;
    // Goes before the locals it writes, even if the service reports again as it ends.
    const QObject connectWatch;
    // Records the time only for the first connect after the return. A connect before the relay
    // reopened cannot occur, since sinceReturn is still invalid then.
    connect(service.get(), &ChatService::isConnectedChanged, &connectWatch, [&] {
        if (service->isConnected() && sinceReturn.isValid() && connectedAfter < 0)
            connectedAfter = sinceReturn.elapsed();
    });
    // Allows the outage plus five seconds before failing.
    QTRY_VERIFY_WITH_TIMEOUT(connectedAfter >= 0, outageMs + 5000);
    // The handshake, and the odd tick that falls within the spacing of a retry that failed just
    // before the return and so leaves the connect to the next period.
    const qint64 handshakeAllowance = 400;
    // With an 800 ms watchdog the connect must come within 800 + 400 = 1200 ms of the return.
    QVERIFY2(connectedAfter <= timing.watchdogInterval.count() + handshakeAllowance,
             qPrintable(QStringLiteral("connected %1 ms after the return").arg(connectedAfter)));

    if (socketKept) {
        // The held typing:start arrives only because the old socket survived.
        QTRY_COMPARE(m_sockets.events(QStringLiteral("typing:start")).size(), 1);
    } else {
        // The rebuilt socket never held the emit; a later one proves the line works.
        service->sendTypingStop(QStringLiteral("after"));
        QTRY_COMPARE(m_sockets.events(QStringLiteral("typing:stop")).size(), 1);
        QVERIFY(m_sockets.events(QStringLiteral("typing:start")).isEmpty());
    }
    // Everything the service sent met the server's contract.
    QVERIFY(m_server.contractFailures().isEmpty());
}

void TestChatServiceConnection::stepsActAtMostOncePerSpacing()
{
    m_clock.manual = true;
    // The server refuses this token at the socket handshake, which refusedAttempts counts.
    signIn(QStringLiteral("refused-token"), aliceId);
    // The real spacing and threshold on the test's clock; network news are the triggers here.
    ChatService::Timing timing = fastTiming();
    timing.attemptSpacing = 3s;
    timing.rebuildAfter = 25s;
    // Ten hours keeps the watchdog from ticking, so only network news and reconnect calls trigger
    // steps.
    timing.watchdogInterval = 10h;
    auto service = makeService(m_server.baseUrl(), timing);
    QVERIFY(initService(*service));
    // The built socket is refused; its error runs one acting step, which asks it once more.
    QTRY_COMPARE(refusedAttempts(), 2);

    // Triggers within the spacing do nothing.
    m_connectivity.setOnline(false);
    // The first toggle comes right after the acting step, inside its spacing.
    m_connectivity.setOnline(true);
    // 2999 ms since the last acting step is still under the 3 s spacing.
    m_clock.advance(2999ms);
    m_connectivity.setOnline(false);
    m_connectivity.setOnline(true);
    // No third handshake appeared within 300 ms.
    QVERIFY(!QTest::qWaitFor([&] { return refusedAttempts() > 2; }, 300));

    // Once the spacing has passed, the next trigger acts, once.
    m_clock.advance(1ms);
    m_connectivity.setOnline(false);
    m_connectivity.setOnline(true);
    QTRY_COMPARE(refusedAttempts(), 3);
    // One toggle gave one handshake and no more.
    QVERIFY(!QTest::qWaitFor([&] { return refusedAttempts() > 3; }, 300));

    // Without a network the step after the next refusal does not act, however long ago the
    // last one was; the network's return does.
    m_clock.advance(10s);
    m_connectivity.setOnline(false);
    // Ten seconds after the last acting step, reconnect acts even while offline and asks once
    // more.
    service->reconnect();
    QTRY_COMPARE(refusedAttempts(), 4);
    QVERIFY(!QTest::qWaitFor([&] { return refusedAttempts() > 4; }, 300));
    m_connectivity.setOnline(true);
    QTRY_COMPARE(refusedAttempts(), 5);
    // Every handshake in this test is refused, so the service never connects.
    QVERIFY(!service->isConnected());
}

void TestChatServiceConnection::longSilenceRebuildsTheSocket_data()
{
    QTest::addColumn<int>("silenceSeconds");
    QTest::addColumn<bool>("socketKept");
    // Exactly the threshold keeps the socket: a rebuild needs more than rebuildAfter since the
    // last connect.
    QTest::newRow("25 s since the last connect") << 25 << true;
    QTest::newRow("26 s since the last connect") << 26 << false;
}

void TestChatServiceConnection::longSilenceRebuildsTheSocket()
{
    QFETCH(int, silenceSeconds);
    QFETCH(bool, socketKept);
    m_clock.manual = true;
    signIn(aliceToken, aliceId);
    const int port = m_sockets.openRelay();
    // The real spacing and threshold on the test's clock; the timers are out of the way.
    ChatService::Timing timing = fastTiming();
    timing.attemptSpacing = 3s;
    timing.rebuildAfter = 25s;
    // With the watchdog and the socket's own retry delay at ten hours, only the network toggle
    // below can act.
    timing.watchdogInterval = 10h;
    timing.reconnectionDelay = 10h;
    timing.reconnectionDelayMax = 10h;
    auto service = makeService(m_sockets.relayUrl(port), timing);
    QVERIFY(initService(*service));
    QTRY_VERIFY(service->isConnected());

    m_sockets.closeRelay();
    QTRY_VERIFY(!service->isConnected());
    // Held by the socket of the moment, so it reaches the server only if that socket is kept.
    service->sendTypingStart(QStringLiteral("held"));
    // The relay is open again, but nothing reconnects until the toggle.
    m_sockets.openRelay(port);

    // The silence is measured on the manual clock, so 25 and 26 seconds pass at once.
    m_clock.advance(std::chrono::seconds(silenceSeconds));
    m_connectivity.setOnline(false);
    m_connectivity.setOnline(true);
    QTRY_VERIFY(service->isConnected());
    service->sendTypingStop(QStringLiteral("after"));
    // A later emit proves the line works whichever socket carries it.
    QTRY_COMPARE(m_sockets.events(QStringLiteral("typing:stop")).size(), 1);
    // One typing:start means the held emit survived with its socket; none means it was rebuilt.
    QCOMPARE(m_sockets.events(QStringLiteral("typing:start")).size(), socketKept ? 1 : 0);
}

void TestChatServiceConnection::connectPublishesInOrder()
{
    signIn(aliceToken, aliceId);
    auto service = makeService(m_server.baseUrl());
    StreamRecorder streams(*service);
    bool connectedWhenHeard = false;
    connect(service.get(), &ChatService::onSocketConnect, this,
            [&] { connectedWhenHeard = service->isConnected(); });
    QVERIFY(initService(*service));
    QTRY_VERIFY(streams.has(QStringLiteral("connection true")));
    QCOMPARE(streams.entries,
             (QStringList{QStringLiteral("socketConnect"), QStringLiteral("connection true")}));
    // The service already counted as connected when onSocketConnect was heard.
    QVERIFY(connectedWhenHeard);

    m_sockets.disconnectSockets(true);
    // The first two entries come from the first connect, so the reconnect's three follow from
    // index 2.
    QTRY_VERIFY(streams.entries.size() >= 5);
    QCOMPARE(streams.entries.mid(2, 3),
             (QStringList{QStringLiteral("connection false"), QStringLiteral("socketConnect"),
                          QStringLiteral("connection true")}));
}

void TestChatServiceConnection::incomingEvents_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QJsonArray>("args");
    // The recorder entry expected from the event, or empty when nothing is published.
    QTest::addColumn<QString>("published");
    // Why the payload was dropped, as the one log line says; empty when it was published.
    QTest::addColumn<QString>("dropped");

    // The reason logged when the first argument is missing or is not an object.
    const QString notAnObject = QStringLiteral("not an object");
    const QJsonObject message{{QStringLiteral("id"), QStringLiteral("m1")},
                              {QStringLiteral("chatId"), QStringLiteral("c1")},
                              {QStringLiteral("body"), QStringLiteral("Moin 🤘")}};
    // The message is recorded as "message id chat body".
    QTest::newRow("new message") << "message:new" << QJsonArray{message} << "message m1 c1 Moin 🤘"
                                 << "";
    // A count given as text in the reactions list drops the whole message rather than just that
    // reaction.
    QJsonObject unreadable = message;
    unreadable.insert(
        QStringLiteral("reactions"),
        QJsonArray{QJsonObject{{QStringLiteral("emoji"), "🔥"}, {QStringLiteral("count"), "viele"}}});
    QTest::newRow("new message unreadable") << "message:new" << QJsonArray{unreadable} << ""
                                            << "\"reactions\" holds a count that is not a number";
    QTest::newRow("new message not an object")
        << "message:new" << QJsonArray{QStringLiteral("m1")} << "" << notAnObject;

    QJsonObject reaction{{QStringLiteral("messageId"), QStringLiteral("m1")},
                         {QStringLiteral("reactions"), QJsonObject{{QStringLiteral("🔥"), 2}}},
                         {QStringLiteral("changedByUserId"), QStringLiteral("u2")},
                         {QStringLiteral("changedToEmoji"), QStringLiteral("🔥")}};
    // Taken before "extra" is added, so the expected text has only the four known keys.
    const QString reactionRead = "reaction " + compact(reaction);
    // A key no listener reads is not carried.
    reaction.insert(QStringLiteral("extra"), 1);
    QTest::newRow("reaction") << "reaction:update" << QJsonArray{reaction} << reactionRead << "";
    QTest::newRow("reaction as a list")
        << "reaction:update" << QJsonArray{QJsonArray{1}} << "" << notAnObject;
    QTest::newRow("reaction with a text count")
        << "reaction:update"
        << QJsonArray{QJsonObject{{QStringLiteral("messageId"), "m1"},
                                  {QStringLiteral("reactions"), QJsonObject{{QStringLiteral("🔥"), "2"}}}}}
        << ""
        << "\"reactions\" holds a count that is not a number";
    QTest::newRow("reaction with a numeric emoji")
        << "reaction:update"
        << QJsonArray{QJsonObject{{QStringLiteral("messageId"), "m1"}, {QStringLiteral("changedToEmoji"), 1}}}
        << ""
        << "\"changedToEmoji\" is not a string";

    const QJsonObject edit{{QStringLiteral("messageId"), QStringLiteral("m1")},
                           {QStringLiteral("body"), QStringLiteral("neu")},
                           {QStringLiteral("editedAt"), QStringLiteral("2030-01-01T10:00:00Z")}};
    // The time is published in the normalised form with milliseconds.
    QTest::newRow("edited")
        << "message:edited" << QJsonArray{edit}
        << "edited {\"body\":\"neu\",\"editedAt\":\"2030-01-01T10:00:00.000Z\",\"messageId\":\"m1\"}"
        << "";
    // An unreadable editedAt does not drop the edit: it is published without the time.
    QTest::newRow("edited with an unreadable time")
        << "message:edited"
        << QJsonArray{QJsonObject{{QStringLiteral("messageId"), "m1"},
                                  {QStringLiteral("body"), "neu"},
                                  {QStringLiteral("editedAt"), "gestern"}}}
        << "edited {\"body\":\"neu\",\"messageId\":\"m1\"}"
        << "";
    // With no argument at all the event is dropped for the same reason as a non-object.
    QTest::newRow("edited without payload") << "message:edited" << QJsonArray{} << "" << notAnObject;
    QTest::newRow("edited with a numeric id")
        << "message:edited"
        << QJsonArray{QJsonObject{{QStringLiteral("messageId"), 7}, {QStringLiteral("body"), "neu"}}} << ""
        << "\"messageId\" is not a string";

    // The streamer update is published as a bare signal, with no part of its payload recorded.
    const QJsonObject streamer{{QStringLiteral("id"), 4}, {QStringLiteral("live"), true}};
    QTest::newRow("streamer") << "streamer:update" << QJsonArray{streamer} << "streamer"
                              << "";
    QTest::newRow("streamer not an object") << "streamer:update" << QJsonArray{4} << "" << notAnObject;

    const QJsonObject participant{{QStringLiteral("identity"), QStringLiteral("u1")},
                                  {QStringLiteral("name"), "A"}};
    const QJsonObject voice{{QStringLiteral("chatId"), QStringLiteral("c1")},
                            {QStringLiteral("participants"), QJsonArray{participant}}};
    QTest::newRow("voice participants")
        << "voice:participants:update" << QJsonArray{voice} << "voice " + compact(voice) << "";
    // A participant that is not an object is skipped, so the result equals the one-participant
    // update above.
    QTest::newRow("voice participants skip what is no object")
        << "voice:participants:update"
        << QJsonArray{QJsonObject{{QStringLiteral("chatId"), "c1"},
                                  {QStringLiteral("participants"), QJsonArray{participant, "u2"}}}}
        << "voice " + compact(voice) << "";
    // A numeric identity drops the whole update. The reason names the list before the field.
    QTest::newRow("voice participant with a numeric identity")
        << "voice:participants:update"
        << QJsonArray{QJsonObject{
               {QStringLiteral("chatId"), "c1"},
               {QStringLiteral("participants"), QJsonArray{QJsonObject{{QStringLiteral("identity"), 1}}}}}}
        << ""
        << "\"participants\": \"identity\" is not a string";
    QTest::newRow("voice participants not an object")
        << "voice:participants:update" << QJsonArray{QJsonArray{}} << "" << notAnObject;

    // A deletion without a state is published with deletedState "user_deleted".
    QTest::newRow("deleted without state")
        << "message:deleted" << QJsonArray{QJsonObject{{QStringLiteral("messageId"), QStringLiteral("m1")}}}
        << "deleted {\"deletedState\":\"user_deleted\",\"id\":\"m1\"}"
        << "";
    QTest::newRow("deleted with state")
        << "message:deleted"
        << QJsonArray{QJsonObject{{QStringLiteral("messageId"), QStringLiteral("m1")},
                                  {QStringLiteral("deletedState"), "admin_deleted"}}}
        << "deleted {\"deletedState\":\"admin_deleted\",\"id\":\"m1\"}"
        << "";
    // A null state gets the same default as a missing one.
    QTest::newRow("deleted with null state")
        << "message:deleted"
        << QJsonArray{QJsonObject{{QStringLiteral("messageId"), "m1"},
                                  {QStringLiteral("deletedState"), QJsonValue()}}}
        << "deleted {\"deletedState\":\"user_deleted\",\"id\":\"m1\"}"
        << "";
    const QString noMessageId = QStringLiteral("a deletion needs a \"messageId\"");
    // An empty id gets the same reason as a missing one.
    QTest::newRow("deleted with empty id")
        << "message:deleted" << QJsonArray{QJsonObject{{QStringLiteral("messageId"), QString()}}} << ""
        << noMessageId;
    QTest::newRow("deleted without id")
        << "message:deleted" << QJsonArray{QJsonObject{{QStringLiteral("deletedState"), "admin_deleted"}}}
        << "" << noMessageId;
    QTest::newRow("deleted with a numeric id")
        << "message:deleted" << QJsonArray{QJsonObject{{QStringLiteral("messageId"), 5}}} << ""
        << "\"messageId\" is not a string";
    QTest::newRow("deleted with a numeric state")
        << "message:deleted"
        << QJsonArray{QJsonObject{{QStringLiteral("messageId"), "m1"}, {QStringLiteral("deletedState"), 3}}}
        << ""
        << "\"deletedState\" is not a string";

    // The name field is not part of the typing record and so does not appear in the expected text.
    const QJsonObject typing{{QStringLiteral("chatId"), QStringLiteral("c1")},
                             {QStringLiteral("userId"), QStringLiteral("u2")},
                             {QStringLiteral("name"), QStringLiteral("Bea")}};
    QTest::newRow("typing start") << "typing:start" << QJsonArray{typing}
                                  << "typing {\"chatId\":\"c1\",\"state\":\"start\",\"userId\":\"u2\"}"
                                  << "";
    QTest::newRow("typing stop") << "typing:stop" << QJsonArray{typing}
                                 << "typing {\"chatId\":\"c1\",\"state\":\"stop\",\"userId\":\"u2\"}"
                                 << "";
    QTest::newRow("typing without user")
        << "typing:start" << QJsonArray{QJsonObject{{QStringLiteral("chatId"), QStringLiteral("c1")}}} << ""
        << "a typing event needs \"chatId\" and \"userId\"";
    QTest::newRow("typing with a numeric chat")
        << "typing:stop"
        << QJsonArray{QJsonObject{{QStringLiteral("chatId"), 1}, {QStringLiteral("userId"), "u"}}} << ""
        << "\"chatId\" is not a string";
    QTest::newRow("typing not an object")
        << "typing:start" << QJsonArray{QStringLiteral("c1")} << "" << notAnObject;

    QTest::newRow("presence online") << "presence"
                                     << QJsonArray{QJsonObject{{QStringLiteral("userId"), "u2"},
                                                               {QStringLiteral("online"), true}}}
                                     << "presence {\"online\":true,\"userId\":\"u2\"}"
                                     << "";
    // online is read as true only when it is a JSON true; the text "true" yields false.
    QTest::newRow("presence online as text")
        << "presence"
        << QJsonArray{QJsonObject{{QStringLiteral("userId"), "u2"}, {QStringLiteral("online"), "true"}}}
        << "presence {\"online\":false,\"userId\":\"u2\"}"
        << "";
    // Presence is never dropped for its field types: a numeric userId is carried as it came.
    QTest::newRow("presence as received")
        << "presence" << QJsonArray{QJsonObject{{QStringLiteral("userId"), 42}}}
        << "presence {\"online\":false,\"userId\":42}"
        << "";
    // A missing userId is published as null.
    QTest::newRow("presence without user")
        << "presence" << QJsonArray{QJsonObject{{QStringLiteral("online"), true}}}
        << "presence {\"online\":true,\"userId\":null}"
        << "";
    QTest::newRow("presence not an object") << "presence" << QJsonArray{true} << "" << notAnObject;

    // A drink check-in is published as the bare beer signal, even with no arguments.
    QTest::newRow("drink check-in") << "checkin:update" << QJsonArray{} << "beer"
                                    << "";
    // An unknown event is neither published nor logged as dropped.
    QTest::newRow("unknown event") << "rooms:update" << QJsonArray{QJsonObject{}} << ""
                                   << "";
}

void TestChatServiceConnection::incomingEvents()
{
    QFETCH(QString, event);
    QFETCH(QJsonArray, args);
    QFETCH(QString, published);
    QFETCH(QString, dropped);
    signIn(aliceToken, aliceId);
    auto service = makeService(m_server.baseUrl());
    StreamRecorder streams(*service);
    QVERIFY(initService(*service));
    QVERIFY(publishedConnect(streams));
    // Created after the connect, so only lines caused by the pushed events are captured.
    LogCapture log;

    // The double delivers the event to the service as if the server had sent it.
    m_sockets.push({.event = event, .args = args});
    // Events are published in arrival order, so this marker closes what the first one caused.
    const QString marker = QStringLiteral("reaction {\"messageId\":\"end\",\"reactions\":{}}");
    // Only messageId is given, so the marker's reactions field is published as an empty object.
    m_sockets.push({.event = QStringLiteral("reaction:update"),
                    .args = {QJsonObject{{QStringLiteral("messageId"), "end"}}}});
    QTRY_VERIFY(streams.has(marker));
    QStringList expected;
    if (!published.isEmpty())
        expected.append(published);
    expected.append(marker);
    // Either the published entry followed by the marker, or the marker alone when the event was
    // dropped or ignored.
    QCOMPARE(streams.entries, expected);
    // At most one drop line per event, in the form "[ChatService] <event> dropped: <reason>", for
    // example "[ChatService] typing:start dropped: not an object".
    QCOMPARE(log.linesWithTag(QStringLiteral("[ChatService]")).filter(QStringLiteral(" dropped: ")),
             dropped.isEmpty() ? QStringList()
                               : QStringList{"[ChatService] " + event + " dropped: " + dropped});
    // A bad payload does not cost the connection.
    QVERIFY(service->isConnected());
}

void TestChatServiceConnection::outgoingEmits()
{
    signIn(aliceToken, aliceId);
    auto service = makeService(m_server.baseUrl());
    QVERIFY(initService(*service));
    QTRY_VERIFY(service->isConnected());

    service->emitMessageDirect("c1", "Hallo 👋", "local-1");
    // The fourth argument becomes replyToId in the emitted payload.
    service->emitMessageDirect("c1", "Antwort", "local-2", QStringLiteral("m9"));
    service->sendTypingStart("c1");
    service->sendTypingStop("c1");
    service->sendReaction("m9", "🔥");
    // An empty chat id sends nothing; the expected list has no refresh for it.
    service->requestVoiceParticipants(QString());
    service->requestVoiceParticipants("c1");
    // The batch emits one refresh per non-empty id, in order, skipping the empty one.
    service->requestVoiceParticipantsBatch({"c2", QString(), "c3"});
    QVERIFY(service->sendMediaMessage({.chatId = "c1",
                                       .fileName = QStringLiteral("foto.jpg"),
                                       .fileSize = 123456,
                                       .localId = "local-3",
                                       .mediaUrl = "/media/foto.jpg",
                                       .type = "image",
                                       .body = QStringLiteral("Bild"),
                                       .mediaWidth = 800,
                                       .mediaHeight = 600,
                                       .mediaPreviewBase64 = QStringLiteral("AAAA")}));
    // Fields left unset are omitted from the payload, except the body, which is sent as an empty
    // string.
    QVERIFY(service->sendMediaMessage({.chatId = "c1",
                                       .localId = "local-4",
                                       .mediaUrl = "/media/sprache.m4a",
                                       .type = "voice",
                                       .mediaPreviewBase64 = QString()}));

    const QStringList expected{
        R"(message:send {"body":"Hallo 👋","chatId":"c1","localId":"local-1"})",
        R"(message:send {"body":"Antwort","chatId":"c1","localId":"local-2","replyToId":"m9"})",
        R"(typing:start {"chatId":"c1"})",
        R"(typing:stop {"chatId":"c1"})",
        R"(reaction:toggle {"emoji":"🔥","messageId":"m9"})",
        R"(voice:participants:refresh {"chatId":"c1"})",
        R"(voice:participants:refresh {"chatId":"c2"})",
        R"(voice:participants:refresh {"chatId":"c3"})",
        R"(message:send {"body":"Bild","chatId":"c1","fileName":"foto.jpg","fileSize":123456,"localId":"local-3",)"
        R"("mediaHeight":600,"mediaPreviewBase64":"AAAA","mediaUrl":"/media/foto.jpg","mediaWidth":800,"type":"image"})",
        R"(message:send {"body":"","chatId":"c1","localId":"local-4","mediaUrl":"/media/sprache.m4a","type":"voice"})",
    };
    // Waits for the full count before comparing, so order and content are checked in one go.
    QTRY_COMPARE(m_sockets.events().size(), expected.size());
    QStringList received;
    for (const QJsonValue &record : m_sockets.events()) {
        const QJsonObject entry = record.toObject();
        // Only the first argument of each emit is compared.
        received.append(entry.value(QStringLiteral("event")).toString() + QLatin1Char(' ') +
                        compact(entry.value(QStringLiteral("args")).toArray().first()));
    }
    QCOMPARE(received, expected);
    QVERIFY(m_server.contractFailures().isEmpty());
}

void TestChatServiceConnection::textAndMediaNeedAConnection()
{
    signIn(aliceToken, aliceId);
    const int port = m_sockets.openRelay();
    // No rebuild may drop the held emit, however slow the machine.
    ChatService::Timing timing = fastTiming();
    // Ten hours keeps any rebuild from dropping the held emit, however slow the machine.
    timing.rebuildAfter = 10h;
    auto service = makeService(m_sockets.relayUrl(port), timing);
    // Before init there is no socket, and the send reports failure.
    QVERIFY(!service->sendMessage("c1", "zu früh", "l0"));
    QVERIFY(initService(*service));
    QTRY_VERIFY(service->isConnected());
    m_sockets.closeRelay();
    QTRY_VERIFY(!service->isConnected());

    // While disconnected, text and media sends report failure and are not held for later.
    QVERIFY(!service->sendMessage("c1", "offline", "l1"));
    QVERIFY(
        !service->sendMediaMessage({.chatId = "c1", .localId = "l2", .mediaUrl = "/m.jpg", .type = "image"}));
    // A typing emit, in contrast, is held by the socket until it reconnects.
    service->sendTypingStart("c1");

    m_sockets.openRelay(port);
    QTRY_VERIFY(service->isConnected());
    QVERIFY(service->sendMessage("c1", "wieder da", "l3"));
    QTRY_COMPARE(m_sockets.events(QStringLiteral("message:send")).size(), 1);
    const QJsonArray events = m_sockets.events();
    // Only two events reach the server: the held typing start, then the message sent after the
    // reconnect. The refused sends never arrive.
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("event")).toString(),
             QStringLiteral("typing:start"));
    QCOMPARE(events.at(1)
                 .toObject()
                 .value(QStringLiteral("args"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("localId")),
             QJsonValue(QStringLiteral("l3")));
}

void TestChatServiceConnection::presencePingRunsUntilDisconnect()
{
    signIn(aliceToken, aliceId);
    const int port = m_sockets.openRelay();
    ChatService::Timing timing = fastTiming();
    // A 100 ms interval gives several pings in a short wait.
    timing.presenceInterval = 100ms;
    timing.rebuildAfter = 10h;
    auto service = makeService(m_sockets.relayUrl(port), timing);
    QVERIFY(initService(*service));
    QTRY_VERIFY(m_sockets.events(QStringLiteral("ping:online")).size() >= 2);
    const QJsonObject ping = m_sockets.events(QStringLiteral("ping:online")).first().toObject();
    // A ping carries no arguments.
    QCOMPARE(ping.value(QStringLiteral("args")).toArray(), QJsonArray{});

    // While the server is away the pings pile up in the socket and arrive at the reconnect.
    m_sockets.closeRelay();
    QTRY_VERIFY(!service->isConnected());
    const int before = m_sockets.events(QStringLiteral("ping:online")).size();
    QElapsedTimer away;
    away.start();
    // More than 450 ms away at 100 ms per ping leaves at least four pings held, and at least three
    // must arrive after the reconnect.
    QTRY_VERIFY(away.elapsed() > 450);
    m_sockets.openRelay(port);
    QTRY_VERIFY(m_sockets.events(QStringLiteral("ping:online")).size() >= before + 3);

    service->disconnectSocket();
    // The connected state drops at once, without waiting for the double.
    QVERIFY(!service->isConnected());
    // A ping sent just before the disconnect is read by the double before the socket's end.
    QTRY_VERIFY(m_sockets.socketIds().isEmpty());
    const int after = m_sockets.events(QStringLiteral("ping:online")).size();
    // No ping arrives over five intervals after the disconnect.
    QVERIFY(!QTest::qWaitFor([&] { return m_sockets.events(QStringLiteral("ping:online")).size() > after; },
                             500));
    // The watchdog went with it: nothing builds a new socket.
    QVERIFY(m_sockets.socketIds().isEmpty());
}

void TestChatServiceConnection::clearSessionLeavesNothingToReconnect()
{
    signIn(aliceToken, aliceId);
    auto service = makeService(m_server.baseUrl());
    QVERIFY(initService(*service));
    QTRY_VERIFY(service->isConnected());
    service->setActiveChatId(QStringLiteral("c1"));
    // The session epoch before clearing; clearSession must raise it.
    const quint64 epoch = service->sessionEpoch();
    // Made after the connect, so its entries begin with what clearSession publishes.
    StreamRecorder streams(*service);

    service->clearSession();
    QVERIFY(service->sessionEpoch() > epoch);
    QVERIFY(!service->token());
    QVERIFY(!service->currentUserId());
    QVERIFY(!service->activeChatId());
    QVERIFY(!service->isConnected());
    QTRY_VERIFY(streams.has(QStringLiteral("connection false")));
    // The socket was closed from the client side.
    QTRY_COMPARE(
        m_sockets.connections().first().toObject().value(QStringLiteral("disconnectReason")).toString(),
        QStringLiteral("client namespace disconnect"));

    m_connectivity.setOnline(false);
    m_connectivity.setOnline(true);
    service->reconnect();
    // Neither the network toggle nor reconnect builds a socket within a second, which spans two
    // watchdog periods.
    QVERIFY(!QTest::qWaitFor([&] { return m_sockets.connections().size() > 1; }, 1000));

    // The next sign-in starts from scratch.
    signIn(adminToken, adminId);
    QVERIFY(initService(*service));
    QTRY_VERIFY(service->isConnected());
    // The new session's socket is the second connection recorded.
    QCOMPARE(m_sockets.connections().size(), 2);
}

void TestChatServiceConnection::markReadOnADisconnectedSocket()
{
    signIn(aliceToken, aliceId);
    const int port = m_sockets.openRelay();
    // No rebuild may drop the held reads, however slow the machine.
    ChatService::Timing timing = fastTiming();
    timing.rebuildAfter = 10h;
    auto service = makeService(m_sockets.relayUrl(port), timing);
    QVERIFY(initService(*service));
    QTRY_VERIFY(service->isConnected());
    // Three rooms with unread counts 3, 0 and 7.
    seedRooms(*service, {room("c1", 3), room("c2", 0), room("c3", 7)});
    m_sockets.closeRelay();
    QTRY_VERIFY(!service->isConnected());
    StreamRecorder streams(*service);
    QList<ChatRoom> heard;
    connect(service.get(), &ChatService::onRooms, this, [&](const QList<ChatRoom> &rooms) {
        heard = rooms;
        // Published after the list was replaced: a listener reads the new one from the service too.
        QCOMPARE(service->rooms(), rooms);
    });

    service->markRead("c1");
    // The local count drops to zero at once, even with the socket down; the other rooms keep
    // theirs.
    QCOMPARE(service->rooms().at(0).unreadCount, 0);
    QCOMPARE(service->rooms().at(2).unreadCount, 7);
    // Marking an already-read room still publishes the list and an acknowledgement.
    service->markRead("c2");
    // Each markRead publishes the room list and then its acknowledgement, four entries in all.
    QTRY_COMPARE(streams.without(QStringLiteral("connection")).size(), 4);
    QCOMPARE(streams.without(QStringLiteral("connection")),
             (QStringList{QStringLiteral("rooms [c1:0,c2:0,c3:7]"), QStringLiteral("readAck c1"),
                          QStringLiteral("rooms [c1:0,c2:0,c3:7]"), QStringLiteral("readAck c2")}));
    QCOMPARE(heard.size(), 3);

    // The socket held both reads and sends them at its next connect.
    QVERIFY(m_sockets.events().isEmpty());
    m_sockets.openRelay(port);
    // Both reads arrive after the reconnect, in the order they were made.
    QTRY_COMPARE(m_sockets.events(QStringLiteral("message:read")).size(), 2);
    const QJsonArray reads = m_sockets.events(QStringLiteral("message:read"));
    QCOMPARE(reads.at(0).toObject().value(QStringLiteral("args")).toArray(),
             (QJsonArray{QJsonObject{{QStringLiteral("chatId"), "c1"}}}));
    QCOMPARE(reads.at(1).toObject().value(QStringLiteral("args")).toArray(),
             (QJsonArray{QJsonObject{{QStringLiteral("chatId"), "c2"}}}));
    QVERIFY(m_server.contractFailures().isEmpty());
}

void TestChatServiceConnection::markReadWithoutRooms()
{
    auto service = makeService(m_server.baseUrl());
    StreamRecorder streams(*service);
    // No socket and no rooms: nothing to tell the server, yet the read is acknowledged.
    service->markRead("c1");
    QTRY_COMPARE(streams.entries, QStringList{QStringLiteral("readAck c1")});
    // No room list was made up for the read.
    QVERIFY(service->rooms().isEmpty());
}

void TestChatServiceConnection::clearSessionDropsWhatItsSessionPublished()
{
    signIn(aliceToken, aliceId);
    auto service = makeService(m_server.baseUrl());
    QVERIFY(initService(*service));
    QTRY_VERIFY(service->isConnected());
    seedRooms(*service, {room("c1", 2)});
    StreamRecorder streams(*service);
    // clearSession follows straight after markRead.
    service->markRead("c1");
    service->clearSession();
    QTRY_VERIFY(streams.has(QStringLiteral("rooms []")));
    // Only the emptied room list is heard: the publications of the cleared session's markRead
    // never go out.
    QCOMPARE(streams.without(QStringLiteral("connection")), QStringList{QStringLiteral("rooms []")});
    QVERIFY(streams.has(QStringLiteral("connection false")));
}

void TestChatServiceConnection::givingUpRetriesAfterADelay()
{
    // The spacing on the test's clock, the delay on a timer of the test's: nothing acts unless the
    // test lets its time pass.
    m_clock.manual = true;
    signIn(aliceToken, aliceId);
    const int port = m_sockets.openRelay();
    ChatService::Timing timing = fastTiming();
    // One retry per drop before the socket gives up.
    timing.reconnectionAttempts = 1;
    timing.watchdogInterval = 10h;
    timing.reconnectFailedDelay = 300ms;
    ManualTimer *delayed = nullptr;
    // The service makes its delayed-step timer through this factory, so the test reaches it
    // through delayed. Each call of the factory points delayed at the newest timer.
    timing.makeReconnectFailedTimer = [&delayed]() -> std::unique_ptr<OneShotTimer> {
        auto timer = std::make_unique<ManualTimer>();
        delayed = timer.get();
        return timer;
    };
    auto service = makeService(m_sockets.relayUrl(port), timing);
    QVERIFY(initService(*service));
    QTRY_VERIFY(service->isConnected());
    StreamRecorder streams(*service);
    const auto drops = [&streams] { return streams.entries.count(QStringLiteral("connection false")); };

    // The drop and the one retry it allows fail; the socket gives up, and only the delayed step
    // after its "reconnect_failed" tries once more, though the server is back before.
    m_sockets.closeRelay();
    QTRY_VERIFY(delayed->isActive());
    // The delay passed in the timing reaches the timer unchanged.
    QCOMPARE(delayed->interval(), 300ms);
    // Two losses are reported: the drop and the failed retry.
    QTRY_COMPARE(drops(), 2);
    m_sockets.openRelay(port);
    // The relay is open again, but nothing reconnects within 300 ms while the delayed step waits.
    QVERIFY(!QTest::qWaitFor([&] { return service->isConnected(); }, 300));
    // Both the spacing on the clock and the delayed timer must pass before the step acts.
    m_clock.advance(300ms);
    delayed->advance(300ms);
    QTRY_VERIFY(service->isConnected());
    // The delayed step connected without another loss.
    QCOMPARE(drops(), 2);

    // Cleared while the delayed step waits, it builds nothing.
    m_sockets.closeRelay();
    QTRY_VERIFY(delayed->isActive());
    // The second drop and its failed retry add two more losses, four in all.
    QTRY_COMPARE(drops(), 4);
    service->clearSession();
    m_sockets.openRelay(port);
    m_clock.advance(300ms);
    delayed->advance(300ms);
    // No third connection appears within 800 ms: the delayed step of the cleared session builds
    // nothing.
    QVERIFY(!QTest::qWaitFor([&] { return m_sockets.connections().size() > 2; }, 800));
}

void TestChatServiceConnection::shellFirstFrameStartsTheConnection_data()
{
    // An invalid QVariant means no token is stored at all.
    QTest::addColumn<QVariant>("token");
    QTest::addColumn<bool>("connects");

    QTest::newRow("token") << QVariant(aliceToken) << true;
    // An empty token is no session: nothing asks the server with it.
    QTest::newRow("empty token") << QVariant(QString()) << false;
    QTest::newRow("no token") << QVariant() << false;
}

// A program started with a stored session connects once the shell is drawn, before any chat page
// asks for it.
void TestChatServiceConnection::shellFirstFrameStartsTheConnection()
{
    // The fixture brings its own preferences, auth and router, so the shell runs as the program
    // would. m_sockets still records the connections to the shared server.
    QFETCH(QVariant, token);
    QFETCH(bool, connects);
    RootViewFixture fixture(m_server.baseUrl());
    // Only a valid variant writes preferences; an empty string is stored as it is.
    if (token.isValid()) {
        fixture.preferences.setString(QStringLiteral("chat_jwt"), token.toString());
        fixture.preferences.setString(QStringLiteral("chat_user_id"), aliceId);
    }
    // The user counts as logged in in every row, so only the stored token decides whether a
    // connection is made.
    fixture.auth.setLoggedIn(true);
    fixture.router.go(QStringLiteral("/"));
    QVERIFY(fixture.root->shell());
    // The first drawn frame alone starts the connection; no chat page is opened.
    fixture.root->shell()->afterFirstFrame();

    if (connects) {
        QTRY_VERIFY(fixture.chat.isConnected());
        QCOMPARE(m_sockets.connections().first().toObject().value(QStringLiteral("auth")).toObject(),
                 (QJsonObject{{QStringLiteral("token"), aliceToken}}));
    } else {
        // Neither a refused handshake nor any connection appears in 500 ms.
        QVERIFY(!QTest::qWaitFor([&] { return refusedAttempts() > 0 || !m_sockets.connections().isEmpty(); },
                                 500));
        QVERIFY(!fixture.chat.token());
    }
}

namespace {

// A store step that finishes at once with true, standing in for every message cache and queue step
// of the session.
QCoro::Task<bool> nothingToPurge()
{
    co_return true;
}

// The avatar purge finishes at once with no result.
QCoro::Task<> noAvatarsToPurge()
{
    co_return;
}

} // namespace

void TestChatServiceConnection::refusedTokenEndsTheSessionOnce_data()
{
    QTest::addColumn<bool>("restFirst");
    // The socket handshake meets the refusal first.
    QTest::newRow("the socket refuses it") << false;
    // A REST call with the stored token meets the refusal before the socket starts.
    QTest::newRow("a call with it gets 401") << true;
}

// The server stops taking the token: the state is noted once, the socket is not rebuilt and no
// call goes out with that token until a new session begins, which connects and loads again.
void TestChatServiceConnection::refusedTokenEndsTheSessionOnce()
{
    // The same SessionRefusal is handed to the AppServer and the LocalSession, so a 401 on a call
    // and a refused handshake end up in the same state.
    QFETCH(bool, restFirst);
    const QString expiredToken = QStringLiteral("expired-token");
    SessionRefusal refusal;
    m_appServers.push_back(
        std::make_unique<AppServer>(m_network, &m_preferences, m_server.baseUrl(), &refusal));
    ChatService service(&m_preferences, &m_connectivity, m_server.baseUrl(), fastTiming(),
                        ChatService::RestServices{.server = *m_appServers.back()});
    DesktopAuth auth(&m_preferences);
    LocalSession session({.chat = service,
                          .auth = auth,
                          .preferences = &m_preferences,
                          .stores = {.initMessageCache = [] { return nothingToPurge(); },
                                     .purgeMessageCache = [] { return nothingToPurge(); },
                                     .purgeOfflineQueue = [] { return nothingToPurge(); },
                                     .purgeAvatars = [] { return noAvatarsToPurge(); }},
                          .refusal = &refusal});
    QSignalSpy refusedChanged(&session, &LocalSession::sessionRefusedChanged);
    signIn(expiredToken, aliceId);
    // Counts recorded requests whose authorization header carries the expired token as a bearer.
    const auto withExpiredToken = [&] {
        int count = 0;
        for (const QJsonValue &request : m_server.requests()) {
            const QJsonObject headers = request.toObject().value(QStringLiteral("headers")).toObject();
            count += headers.value(QStringLiteral("authorization")).toString() ==
                     QStringLiteral("Bearer ") + expiredToken;
        }
        return count;
    };
    LogCapture log;

    if (restFirst) {
        // Before the socket starts, a call that takes the stored session meets the refusal.
        QVERIFY(!QCoro::waitFor(service.fetchMe()));
        QCOMPARE(withExpiredToken(), 1);
        // The refusal is already noted before the socket starts.
        QVERIFY(session.sessionRefused());
    }
    QVERIFY(initService(service));
    QTRY_VERIFY_WITH_TIMEOUT(session.sessionRefused(), 10000);
    // Noted once, even when the REST call had already noted it before init.
    QCOMPARE(refusedChanged.size(), 1);
    const int callsAtRefusal = withExpiredToken();
    const int handshakesAtRefusal = refusedAttempts();

    // What would ask again over the next 20 s (here scaled down twenty times): the watchdog, the
    // network coming back, a resume, another init and the lists.
    m_connectivity.setOnline(false);
    m_connectivity.setOnline(true);
    service.reconnect();
    initService(service);
    // The list fetch returns empty while the session is refused.
    QVERIFY(QCoro::waitFor(service.fetchChats()).isEmpty());
    // At most one more handshake over a second, although the watchdog would tick twice.
    QVERIFY(!QTest::qWaitFor([&] { return refusedAttempts() > handshakesAtRefusal + 1; }, 1000));
    // At most three more calls with the expired token after the refusal.
    QVERIFY(withExpiredToken() - callsAtRefusal <= 3);
    QVERIFY(!service.isConnected());
    // The refusal is logged once.
    QCOMPARE(log.linesWithTag(QStringLiteral("[LocalSession]")),
             QStringList{QStringLiteral("[LocalSession] session refused by the server")});

    // A new session ends the refusal: the socket connects and the lists load again.
    QrPollAnswer answer;
    answer.status = QStringLiteral("confirmed");
    answer.token = aliceToken;
    answer.userId = aliceId;
    // A confirmed QR answer begins a new session with another token.
    QCoro::waitFor(session.beginQrSession(answer));
    QVERIFY(!session.sessionRefused());
    QTRY_VERIFY(service.isConnected());
    // The room list loads again with the new session.
    seedRooms(service, QJsonArray{room(QStringLiteral("c1"), 0)});
}

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestChatServiceConnection)
#include "tst_chat_service_connection.moc"
