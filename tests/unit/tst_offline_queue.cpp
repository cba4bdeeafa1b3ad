#include "api/app_server.h"
#include "fake_connectivity.h"
#include "held_database_worker.h"
#include "log_capture.h"
#include "memory_preferences.h"
#include "services/chat/chat_service.h"
#include "services/store/database/database_worker.h"
#include "services/store/database/sqlite_database.h"
#include "services/store/offline_queue_service.h"
#include "socket_double.h"
#include "test_server.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString aliceToken = QStringLiteral("test-token-alice");
const QString aliceId = QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f");

// One "message:send" as the double received it: "chatId|body|localId|replyToId or -".
QString describeSend(const QJsonValue &event)
{
    const QJsonObject payload = event.toObject().value(QStringLiteral("args")).toArray().first().toObject();
    const QString reply = payload.contains(QStringLiteral("replyToId"))
                              ? payload.value(QStringLiteral("replyToId")).toString()
                              : QStringLiteral("-");
    return QStringList{payload.value(QStringLiteral("chatId")).toString(),
                       payload.value(QStringLiteral("body")).toString(),
                       payload.value(QStringLiteral("localId")).toString(), reply}
        .join(QLatin1Char('|'));
}

QStringList localIds(const QList<PendingQueuedMessage> &rows)
{
    QStringList ids;
    for (const PendingQueuedMessage &row : rows)
        ids.append(row.localId);
    return ids;
}

QStringList spiedTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &call : spy)
        texts.append(call.first().toString());
    return texts;
}

} // namespace

// The offline queue against the test double: what reaches the server, in which order, and what
// stays in the database.
class TestOfflineQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void queuedTextsArriveInTypedOrderAfterTheNextConnect();
    void simultaneousTriggersSendEachRowOnce();
    void aDropAfterTheFirstRowKeepsTheRest();
    void aTextQueuedDuringADrainFollowsWithoutAReconnect();
    void newTextsWaitBehindQueuedOnes();
    void rowsSurviveReopeningAndRequeueingReplaces();
    void purgeAllEmptiesTheQueueAndReleasesSending();
    void beforeInitNothingIsStored();
    void aBrokenQueueFileIsLeftUntouched_data();
    void aBrokenQueueFileIsLeftUntouched();
    void serverEndedSocketsLoseNoText();
    void aRowThatCannotBeRemovedIsNotSentAgain();

private:
    std::unique_ptr<ChatService> makeChat();
    std::unique_ptr<OfflineQueueService> makeQueue(ChatService &chat);
    QList<PendingQueuedMessage> pending(OfflineQueueService &queue, const QString &chatId);
    QStringList sends() { return sendsOf(m_sockets.events(QStringLiteral("message:send"))); }
    static QStringList sendsOf(const QJsonArray &events);
    void connectChat(ChatService &chat);

    TestServer m_server;
    SocketDouble m_sockets{m_server};
    QNetworkAccessManager m_network;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppServer> m_appServer;
    FakeConnectivity m_connectivity;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOfflineQueue::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    m_appServer = std::make_unique<AppServer>(m_network, &m_preferences, m_server.baseUrl());
}

void TestOfflineQueue::init()
{
    m_server.reset();
    m_preferences.clear();
    m_preferences.setString(QStringLiteral("chat_jwt"), aliceToken);
    m_preferences.setString(QStringLiteral("chat_user_id"), aliceId);
    m_connectivity.setOnline(true);
    m_dir = std::make_unique<QTemporaryDir>();
}

std::unique_ptr<ChatService> TestOfflineQueue::makeChat()
{
    ChatService::Timing timing;
    timing.random = [] { return 0.0; };
    return std::make_unique<ChatService>(&m_preferences, &m_connectivity, m_server.baseUrl(), timing,
                                         ChatService::RestServices{.server = *m_appServer});
}

std::unique_ptr<OfflineQueueService> TestOfflineQueue::makeQueue(ChatService &chat)
{
    return std::make_unique<OfflineQueueService>(
        chat, &m_connectivity, m_dir->filePath(QString::fromLatin1(OfflineQueueService::fileName)),
        DatabaseWorker::instance());
}

QList<PendingQueuedMessage> TestOfflineQueue::pending(OfflineQueueService &queue, const QString &chatId)
{
    const ApiResult<QList<PendingQueuedMessage>> rows =
        QCoro::waitFor(queue.getPendingMessagesForChat(chatId));
    if (!rows.ok())
        qWarning() << "pending rows unreadable:" << rows.error();
    return rows.ok() ? rows.value() : QList<PendingQueuedMessage>();
}

QStringList TestOfflineQueue::sendsOf(const QJsonArray &events)
{
    QStringList texts;
    for (const QJsonValue &event : events)
        texts.append(describeSend(event));
    return texts;
}

void TestOfflineQueue::connectChat(ChatService &chat)
{
    QVERIFY(QCoro::waitFor(chat.init()));
    QTRY_VERIFY(chat.isConnected());
}

void TestOfflineQueue::queuedTextsArriveInTypedOrderAfterTheNextConnect()
{
    auto chat = makeChat();
    auto queue = makeQueue(*chat);
    QSignalSpy sent(queue.get(), &OfflineQueueService::onSent);
    QVERIFY(QCoro::waitFor(queue->init()));

    // Offline: the chat service refuses, the composer queues.
    QVERIFY(!chat->sendMessage(QStringLiteral("c1"), QStringLiteral("erste"), QStringLiteral("l1")));
    QVERIFY(
        QCoro::waitFor(queue->enqueue(QStringLiteral("l1"), QStringLiteral("c1"), QStringLiteral("erste"))));
    QVERIFY(QCoro::waitFor(queue->enqueue(QStringLiteral("l2"), QStringLiteral("c1"),
                                          QStringLiteral("zweite"), QStringLiteral("m7"))));
    QVERIFY(QCoro::waitFor(
        queue->enqueue(QStringLiteral("l3"), QStringLiteral("c1"), QStringLiteral("dritte 😀"))));
    QCOMPARE(localIds(pending(*queue, QStringLiteral("c1"))), (QStringList{"l1", "l2", "l3"}));

    connectChat(*chat);
    QTRY_COMPARE(sends(), (QStringList{"c1|erste|l1|-", "c1|zweite|l2|m7", "c1|dritte 😀|l3|-"}));
    QTRY_COMPARE(spiedTexts(sent), (QStringList{"l1", "l2", "l3"}));
    QVERIFY(pending(*queue, QStringLiteral("c1")).isEmpty());
    QVERIFY(!queue->holdsTexts());
    QCOMPARE(m_server.contractFailures(), QJsonArray());
}

void TestOfflineQueue::simultaneousTriggersSendEachRowOnce()
{
    auto chat = makeChat();
    auto queue = makeQueue(*chat);
    QVERIFY(QCoro::waitFor(queue->init()));
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        QVERIFY(QCoro::waitFor(queue->enqueue(id, QStringLiteral("c1"), id)));

    // The connect signal, a network report and a direct call land in the same moment.
    connect(chat.get(), &ChatService::isConnectedChanged, queue.get(), [this, &queue] {
        m_connectivity.setOnline(false);
        m_connectivity.setOnline(true);
        queue->tryDrain();
    });
    connectChat(*chat);
    QTRY_COMPARE(sends().size(), 3);
    // Anything sent twice would reach the double before a text queued afterwards.
    QVERIFY(QCoro::waitFor(queue->enqueue(QStringLiteral("d"), QStringLiteral("c1"), QStringLiteral("d"))));
    QTRY_COMPARE(sends(), (QStringList{"c1|a|a|-", "c1|b|b|-", "c1|c|c|-", "c1|d|d|-"}));
}

void TestOfflineQueue::aDropAfterTheFirstRowKeepsTheRest()
{
    auto chat = makeChat();
    auto queue = makeQueue(*chat);
    QSignalSpy sent(queue.get(), &OfflineQueueService::onSent);
    QVERIFY(QCoro::waitFor(queue->init()));
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        QVERIFY(QCoro::waitFor(queue->enqueue(id, QStringLiteral("c1"), id)));

    // The connection goes as soon as the first row is out.
    const QMetaObject::Connection drop =
        connect(queue.get(), &OfflineQueueService::onSent, chat.get(), &ChatService::disconnectSocket);
    QVERIFY(QCoro::waitFor(chat->init()));
    QTRY_COMPARE(spiedTexts(sent), QStringList{"a"});
    QTRY_VERIFY(!chat->isConnected());
    QCOMPARE(localIds(pending(*queue, QStringLiteral("c1"))), (QStringList{"b", "c"}));
    QCOMPARE(sends(), QStringList{"c1|a|a|-"});

    disconnect(drop);
    connectChat(*chat);
    QTRY_COMPARE(spiedTexts(sent), (QStringList{"a", "b", "c"}));
    QTRY_COMPARE(sends(), (QStringList{"c1|a|a|-", "c1|b|b|-", "c1|c|c|-"}));
}

void TestOfflineQueue::aTextQueuedDuringADrainFollowsWithoutAReconnect()
{
    auto chat = makeChat();
    auto queue = makeQueue(*chat);
    QSignalSpy sent(queue.get(), &OfflineQueueService::onSent);
    QVERIFY(QCoro::waitFor(queue->init()));
    QVERIFY(QCoro::waitFor(queue->enqueue(QStringLiteral("a"), QStringLiteral("c1"), QStringLiteral("a"))));
    QVERIFY(QCoro::waitFor(queue->enqueue(QStringLiteral("b"), QStringLiteral("c1"), QStringLiteral("b"))));

    // Typed while the drain works through rows it has already read.
    connect(queue.get(), &OfflineQueueService::onSent, queue.get(), [&](const QString &id) {
        if (id == QStringLiteral("a")) {
            QVERIFY(!chat->sendMessage(QStringLiteral("c2"), QStringLiteral("neu"), QStringLiteral("n")));
            queue->enqueue(QStringLiteral("n"), QStringLiteral("c2"), QStringLiteral("neu"));
        }
    });
    connectChat(*chat);
    QTRY_COMPARE(sends(), (QStringList{"c1|a|a|-", "c1|b|b|-", "c2|neu|n|-"}));
    QTRY_COMPARE(spiedTexts(sent), (QStringList{"a", "b", "n"}));
    QCOMPARE(m_sockets.connections().size(), 1);
}

void TestOfflineQueue::newTextsWaitBehindQueuedOnes()
{
    auto chat = makeChat();
    auto queue = makeQueue(*chat);
    QVERIFY(QCoro::waitFor(queue->init()));
    QVERIFY(
        QCoro::waitFor(queue->enqueue(QStringLiteral("q1"), QStringLiteral("c1"), QStringLiteral("alt 1"))));
    QVERIFY(
        QCoro::waitFor(queue->enqueue(QStringLiteral("q2"), QStringLiteral("c1"), QStringLiteral("alt 2"))));

    // Typed the moment the socket is back, before the drain has started.
    bool refused = false;
    connect(chat.get(), &ChatService::isConnectedChanged, queue.get(), [&] {
        if (!chat->isConnected())
            return;
        refused = !chat->sendMessage(QStringLiteral("c1"), QStringLiteral("neu"), QStringLiteral("n1"));
        if (refused)
            queue->enqueue(QStringLiteral("n1"), QStringLiteral("c1"), QStringLiteral("neu"));
    });
    connectChat(*chat);
    QVERIFY(refused);
    QTRY_COMPARE(sends(), (QStringList{"c1|alt 1|q1|-", "c1|alt 2|q2|-", "c1|neu|n1|-"}));

    // With nothing queued any more, texts go straight out again.
    QTRY_VERIFY(!queue->holdsTexts());
    QVERIFY(chat->sendMessage(QStringLiteral("c1"), QStringLiteral("direkt"), QStringLiteral("n2")));
    QTRY_COMPARE(sends().size(), 4);
    QCOMPARE(sends().last(), QStringLiteral("c1|direkt|n2|-"));
}

void TestOfflineQueue::rowsSurviveReopeningAndRequeueingReplaces()
{
    auto chat = makeChat();
    {
        auto queue = makeQueue(*chat);
        QVERIFY(QCoro::waitFor(queue->init()));
        QVERIFY(QCoro::waitFor(
            queue->enqueue(QStringLiteral("a1"), QStringLiteral("chat-a"), QStringLiteral("eins"))));
        QVERIFY(QCoro::waitFor(
            queue->enqueue(QStringLiteral("b1"), QStringLiteral("chat-b"), QStringLiteral("anderer Chat"))));
        QVERIFY(QCoro::waitFor(queue->enqueue(QStringLiteral("a2"), QStringLiteral("chat-a"),
                                              QStringLiteral("zwei"), QStringLiteral("m1"))));
        QVERIFY(QCoro::waitFor(queue->enqueue(QStringLiteral("a1"), QStringLiteral("chat-a"),
                                              QStringLiteral("eins, korrigiert"))));
    }
    DatabaseWorker::instance().waitForIdle();

    auto reopened = makeQueue(*chat);
    // Found rows hold back new texts from the start.
    QVERIFY(QCoro::waitFor(reopened->init()));
    QVERIFY(reopened->holdsTexts());
    const QList<PendingQueuedMessage> rows = pending(*reopened, QStringLiteral("chat-a"));
    QCOMPARE(localIds(rows), (QStringList{"a2", "a1"}));
    QCOMPARE(rows.at(0).body, QStringLiteral("zwei"));
    QCOMPARE(rows.at(0).replyToId, QStringLiteral("m1"));
    QCOMPARE(rows.at(1).body, QStringLiteral("eins, korrigiert"));
    QCOMPARE(rows.at(1).replyToId, std::nullopt);
    QVERIFY(rows.at(0).createdAt <= rows.at(1).createdAt);
    QVERIFY(qAbs(rows.at(1).createdAt.msecsTo(QDateTime::currentDateTime())) < 60'000);
    QCOMPARE(localIds(pending(*reopened, QStringLiteral("chat-b"))), QStringList{"b1"});

    // At the next start they go out once the socket connects.
    connectChat(*chat);
    QTRY_COMPARE(sends(), (QStringList{"chat-b|anderer Chat|b1|-", "chat-a|zwei|a2|m1",
                                       "chat-a|eins, korrigiert|a1|-"}));
}

void TestOfflineQueue::purgeAllEmptiesTheQueueAndReleasesSending()
{
    auto chat = makeChat();
    auto queue = makeQueue(*chat);
    QVERIFY(QCoro::waitFor(queue->init()));
    QVERIFY(QCoro::waitFor(
        queue->enqueue(QStringLiteral("x"), QStringLiteral("c1"), QStringLiteral("vom alten Konto"))));
    QVERIFY(queue->holdsTexts());
    QVERIFY(QCoro::waitFor(queue->purgeAll()));
    QVERIFY(!queue->holdsTexts());
    QVERIFY(pending(*queue, QStringLiteral("c1")).isEmpty());

    connectChat(*chat);
    // The connect starts a drain of the (now empty) queue; it holds texts until it has looked.
    QTRY_VERIFY(!queue->holdsTexts());
    QVERIFY(chat->sendMessage(QStringLiteral("c1"), QStringLiteral("neu"), QStringLiteral("y")));
    QTRY_COMPARE(sends(), QStringList{"c1|neu|y|-"});
}

void TestOfflineQueue::beforeInitNothingIsStored()
{
    auto chat = makeChat();
    auto queue = makeQueue(*chat);
    QVERIFY(!QCoro::waitFor(queue->enqueue(QStringLiteral("x"), QStringLiteral("c1"), QStringLiteral("x"))));
    QVERIFY(QCoro::waitFor(queue->purgeAll()));
    QVERIFY(pending(*queue, QStringLiteral("c1")).isEmpty());
    QVERIFY(!queue->holdsTexts());

    QVERIFY(QCoro::waitFor(queue->init()));
    QVERIFY(pending(*queue, QStringLiteral("c1")).isEmpty());
}

void TestOfflineQueue::aBrokenQueueFileIsLeftUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a database") << QByteArray(8192, 'x');
    // A database of a later version whose table this program does not know.
    QTest::newRow("newer version") << QByteArray();
}

void TestOfflineQueue::aBrokenQueueFileIsLeftUntouched()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir->filePath(QString::fromLatin1(OfflineQueueService::fileName));
    if (content.isEmpty()) {
        SqliteDatabase db;
        QVERIFY(db.open(path));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE outbox (id TEXT)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO outbox VALUES ('unsent')")));
        QVERIFY(db.setUserVersion(2));
        QVERIFY(db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        db.close();
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const auto fingerprint = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    };
    const QByteArray before = fingerprint();
    QVERIFY(!before.isEmpty());

    auto chat = makeChat();
    auto queue = makeQueue(*chat);
    QVERIFY(!QCoro::waitFor(queue->init()));
    QVERIFY(!QCoro::waitFor(queue->enqueue(QStringLiteral("x"), QStringLiteral("c1"), QStringLiteral("x"))));
    DatabaseWorker::instance().waitForIdle();
    QCOMPARE(fingerprint(), before);
    QVERIFY(QFile::exists(path));
}

// The server ends the socket 20 times in a row: while the client is idle, as a reconnect comes up,
// and while a drain sends. Each new connection carries the token, and every text reaches the
// server once, in typed order. The reconnect spacing runs on the test's clock.
//
// Texts carry no acknowledgement: one emitted after the server ended the socket, before the
// client heard of it, would be lost on any server. The test ends a socket only where no emit
// can be under way (the drain waits for its database or has just handed a row over) and goes on
// once the client has seen the end.
void TestOfflineQueue::serverEndedSocketsLoseNoText()
{
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000);
    ChatService::Timing timing;
    timing.random = [] { return 0.0; };
    timing.now = [&now] { return now; };
    auto chat = std::make_unique<ChatService>(&m_preferences, &m_connectivity, m_server.baseUrl(), timing,
                                              ChatService::RestServices{.server = *m_appServer});
    auto queue = makeQueue(*chat);
    QVERIFY(QCoro::waitFor(queue->init()));
    connectChat(*chat);

    QStringList expected;
    int typed = 0;
    // How the double records a text whose id is also its body.
    const auto sendOf = [](const QString &id) { return QStringLiteral("c1|%1|%1|-").arg(id); };
    // As the composer sends: straight out when it can, else into the queue.
    const auto type = [&](int count) {
        for (int n = 0; n < count; ++n) {
            const QString id = QStringLiteral("t%1").arg(++typed);
            expected << sendOf(id);
            if (!chat->sendMessage(QStringLiteral("c1"), id, id))
                queue->enqueue(id, QStringLiteral("c1"), id);
        }
    };
    bool seenEnd = false;
    // The next reconnect step acts at once; the server ends the socket; the client hears of it.
    const auto endSocket = [&] {
        now = now.addSecs(3);
        seenEnd = false;
        QCOMPARE(m_sockets.disconnectSockets(false), 1);
        QTRY_VERIFY(seenEnd);
    };
    enum class Moment { Idle, Reconnecting, Draining };
    Moment moment = Moment::Idle;
    bool endAtConnect = false;
    std::unique_ptr<HeldDatabaseWorker> held;
    bool endAfterFirstSent = false;
    connect(chat.get(), &ChatService::isConnectedChanged, queue.get(), [&] {
        if (!chat->isConnected()) {
            seenEnd = true;
            // Typed while the socket is away.
            type(moment == Moment::Draining ? 4 : 2);
            return;
        }
        if (std::exchange(endAtConnect, false)) {
            // The drain that the connect starts waits for its rows meanwhile; the end comes from
            // the event loop, not from inside the socket's connect.
            held = std::make_unique<HeldDatabaseWorker>();
            QTimer::singleShot(0, queue.get(), [&] {
                endSocket();
                held.reset();
            });
        }
    });
    connect(queue.get(), &OfflineQueueService::onSent, queue.get(), [&](const QString &localId) {
        // The drain goes on with its next row only after this returns.
        if (!std::exchange(endAfterFirstSent, false))
            return;
        // The server ends the socket once it has read the text: the drain does not wait for an
        // answer, so a frame still in flight when a server drops its socket is gone for any client.
        // The end comes over the double's own control line, which may overtake the socket's frame.
        QTRY_VERIFY(sends().contains(sendOf(localId)));
        endSocket();
    });

    for (int round = 0; round < 20; ++round) {
        moment = Moment(round % 3);
        endAtConnect = moment == Moment::Reconnecting;
        endAfterFirstSent = moment == Moment::Draining;
        endSocket();
        QTRY_COMPARE_WITH_TIMEOUT(sends(), expected, 10000);
        QTRY_VERIFY(!held);
        QTRY_VERIFY(chat->isConnected());
        QTRY_VERIFY(!queue->holdsTexts());
    }
    QCOMPARE(sends(), expected);
    QVERIFY(typed >= 40);
    const QJsonArray connections = m_sockets.connections();
    QVERIFY(connections.size() >= 21);
    for (const QJsonValue &connection : connections)
        QCOMPARE(connection.toObject().value(QStringLiteral("auth")).toObject(),
                 (QJsonObject{{QStringLiteral("token"), aliceToken}}));
    QCOMPARE(m_server.contractFailures(), QJsonArray());
}

// A full or read-only disk refuses the removal of a sent row: it is not sent again in this run,
// and the texts behind it follow in order.
void TestOfflineQueue::aRowThatCannotBeRemovedIsNotSentAgain()
{
    auto chat = makeChat();
    auto queue = makeQueue(*chat);
    QVERIFY(QCoro::waitFor(queue->init()));
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        QVERIFY(QCoro::waitFor(queue->enqueue(id, QStringLiteral("c1"), id)));
    {
        // A second connection to the file, as a refusing disk: row "b" cannot be deleted.
        SqliteDatabase db;
        QVERIFY(db.open(m_dir->filePath(QString::fromLatin1(OfflineQueueService::fileName))));
        QVERIFY(
            db.exec(QStringLiteral("CREATE TRIGGER refuse_b BEFORE DELETE ON pending_messages "
                                   "WHEN OLD.local_id = 'b' BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    }
    LogCapture log;
    connectChat(*chat);
    QTRY_COMPARE(sends(), (QStringList{"c1|a|a|-", "c1|b|b|-"}));
    QTRY_COMPARE(
        log.linesWithTag(QStringLiteral("[OfflineQueue]")).filter(QStringLiteral("not sent again")).size(),
        1);

    // "c" still waits, so the next text queues behind it; queueing it starts the next drain:
    // "c", then it, without "b" again.
    QVERIFY(!chat->sendMessage(QStringLiteral("c1"), QStringLiteral("d"), QStringLiteral("d")));
    QVERIFY(QCoro::waitFor(queue->enqueue(QStringLiteral("d"), QStringLiteral("c1"), QStringLiteral("d"))));
    QTRY_COMPARE(sends(), (QStringList{"c1|a|a|-", "c1|b|b|-", "c1|c|c|-", "c1|d|d|-"}));
    // A reconnect drains again; the stored "b" stays unsent and holds nothing back.
    chat->disconnectSocket();
    connectChat(*chat);
    QTRY_VERIFY(!queue->holdsTexts());
    QVERIFY(chat->sendMessage(QStringLiteral("c1"), QStringLiteral("e"), QStringLiteral("e")));
    QTRY_COMPARE(sends(), (QStringList{"c1|a|a|-", "c1|b|b|-", "c1|c|c|-", "c1|d|d|-", "c1|e|e|-"}));
}

QTEST_GUILESS_MAIN(TestOfflineQueue)
#include "tst_offline_queue.moc"
