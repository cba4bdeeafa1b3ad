/*
 * Tests the Socket.IO client stack: packet text encoding and decoding, the reconnect backoff's
 * delays, and the client's connection lifecycle against the shared TestServer. SocketDouble, built
 * on that server, records connections and emitted events and can push events, send raw text,
 * disconnect sockets, and run a relay that can be closed, reopened or frozen. makeClient shortens
 * the default reconnection delays and fixes the random draw at zero unless a test sets them, so
 * retries are fast and repeatable. connectedClient opens a client and waits up to five seconds for
 * connected. ClientLog records the client's signals in arrival order so tests can assert exact
 * sequences.
 */
#include "services/chat/socket_io/socket_io_backoff.h"
#include "services/chat/socket_io/socket_io_client.h"
#include "services/chat/socket_io/socket_io_packet.h"
#include "socket_double.h"
#include "test_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The token used by every client that is expected to connect; refusedTokenIsNotRetried passes a
// different one.
const QString aliceToken = QStringLiteral("test-token-alice");

// Collects the event field of each recorded emit in order. A record without that field gives an
// empty string.
QStringList eventNames(const QJsonArray &records)
{
    QStringList names;
    for (const QJsonValue &record : records)
        names.append(record.toObject().value(QStringLiteral("event")).toString());
    return names;
}

// Records every signal of a client in arrival order, so tests can check sequences.
class ClientLog : public QObject
{
public:
    // Each connection uses the log as its context, so the lambdas stop being called once the log
    // is destroyed.
    explicit ClientLog(SocketIoClient &client)
    {
        connect(&client, &SocketIoClient::connected, this,
                [this] { entries.append(QStringLiteral("connect")); });
        connect(&client, &SocketIoClient::disconnected, this,
                [this](const QString &reason) { entries.append(QStringLiteral("disconnect:") + reason); });
        connect(&client, &SocketIoClient::connectError, this, [this](const QString &message) {
            entries.append(QStringLiteral("connect_error:") + message);
        });
        connect(&client, &SocketIoClient::errorOccurred, this,
                [this](const QString &message) { entries.append(QStringLiteral("error:") + message); });
        connect(&client, &SocketIoClient::reconnectError, this,
                [this] { entries.append(QStringLiteral("reconnect_error")); });
        connect(&client, &SocketIoClient::reconnectFailed, this,
                [this] { entries.append(QStringLiteral("reconnect_failed")); });
    }

    // The entries without their reasons.
    QStringList kinds() const
    {
        QStringList result;
        for (const QString &entry : entries)
            result.append(entry.section(QLatin1Char(':'), 0, 0));
        return result;
    }

    int count(const QString &prefix) const
    {
        // Matches by prefix, so "reconnect_error" counts every failed retry. A "connect" prefix
        // would also count "connect_error" entries.
        return int(std::count_if(entries.cbegin(), entries.cend(),
                                 [&](const QString &entry) { return entry.startsWith(prefix); }));
    }

    QStringList entries;
};

} // namespace

class TestSocketIo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void packetDecoding_data();
    void packetDecoding();
    void packetEncoding();
    void backoffDelays_data();
    void backoffDelays();

    void handshakeCarriesTokenInPayloadOnly();
    void eventsTravelBothWays_data();
    void eventsTravelBothWays();
    void serverEventsOfEveryShape();
    void binaryPacketsAreIgnored();
    void unreadablePacketRaisesErrorAndReconnects_data();
    void unreadablePacketRaisesErrorAndReconnects();
    void serverDisconnectEndsRetrying();
    void droppedTransportReconnects();
    void refusedTokenIsNotRetried();
    void serverRestartWithEmitsHeldInOrder();
    void frozenConnectionEndsInPingTimeout();
    void silentServerTimesOut();
    void attemptLimitEndsInReconnectFailed();
    void openDuringBackoffTriesAtOnce();
    void openIsIgnoredWhileConnectingOrConnected();
    void heldEmitsPrecedeConnectListeners();
    void disposeSaysGoodbyeAndStaysClosed();
    void disposeBeforeConnectDropsHeldEmits();

private:
    std::unique_ptr<SocketIoClient> makeClient(const QString &url, const QString &token = aliceToken,
                                               SocketIoOptions options = {});
    std::unique_ptr<SocketIoClient> connectedClient(const QString &url = {});

    TestServer m_server;
    // Built from m_server, so it must be declared after it; members are initialised in declaration
    // order.
    SocketDouble m_sockets{m_server};
};

void TestSocketIo::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void TestSocketIo::init()
{
    m_server.reset();
}

std::unique_ptr<SocketIoClient> TestSocketIo::makeClient(const QString &url, const QString &token,
                                                         SocketIoOptions options)
{
    options.serverUrl = QUrl(url);
    options.auth = QJsonObject{{QStringLiteral("token"), token}};
    // Only options still equal to their defaults are shortened, so a test that sets its own delay,
    // such as 10h, keeps it.
    if (options.reconnectionDelay == SocketIoOptions{}.reconnectionDelay)
        options.reconnectionDelay = 20ms;
    if (options.reconnectionDelayMax == SocketIoOptions{}.reconnectionDelayMax)
        options.reconnectionDelayMax = 100ms;
    if (!options.random)
        options.random = [] { return 0.0; };
    return std::make_unique<SocketIoClient>(std::move(options));
}

std::unique_ptr<SocketIoClient> TestSocketIo::connectedClient(const QString &url)
{
    // An empty URL means the server's base URL; the relay tests pass the relay's URL instead.
    auto client = makeClient(url.isEmpty() ? m_server.baseUrl() : url);
    QSignalSpy connected(client.get(), &SocketIoClient::connected);
    client->open();
    // Returns null if connected never fires within 5000 ms; every caller checks the pointer with
    // QVERIFY.
    if (!QTest::qWaitFor([&] { return !connected.isEmpty(); }, 5000))
        return nullptr;
    return client;
}

void TestSocketIo::packetDecoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("nsp");
    QTest::addColumn<qint64>("ackId");
    QTest::addColumn<QString>("data");

    // For invalid rows only text and valid are read; the test returns before fetching the other
    // columns.
    QTest::newRow("connect reply") << "0{\"sid\":\"abc\"}" << true << 0 << "/" << -1LL << "{\"sid\":\"abc\"}";
    QTest::newRow("connect without payload") << "0" << true << 0 << "/" << -1LL << "";
    QTest::newRow("disconnect") << "1" << true << 1 << "/" << -1LL << "";
    QTest::newRow("event") << "2[\"hi\",{\"a\":1}]" << true << 2 << "/" << -1LL << "[\"hi\",{\"a\":1}]";
    // Digits between the type and the payload are the ack id: "213[...]" is type 2 with ack id 13.
    QTest::newRow("event with ack id") << "213[\"hi\"]" << true << 2 << "/" << 13LL << "[\"hi\"]";
    // A namespace runs up to the comma, and the ack id 7 follows it.
    QTest::newRow("event of a namespace") << "2/admin,7[\"x\"]" << true << 2 << "/admin" << 7LL << "[\"x\"]";
    QTest::newRow("connect error object")
        << "4{\"message\":\"nope\"}" << true << 4 << "/" << -1LL << "{\"message\":\"nope\"}";
    QTest::newRow("connect error text") << "4\"nope\"" << true << 4 << "/" << -1LL << "\"nope\"";
    // "51-" is type 5 followed by an attachment count before the dash. Without that count, as in
    // the last row, the packet is rejected.
    QTest::newRow("binary event") << "51-[\"b\",{\"_placeholder\":true,\"num\":0}]" << true << 5 << "/"
                                  << -1LL << "[\"b\",{\"_placeholder\":true,\"num\":0}]";

    QTest::newRow("empty") << "" << false << 0 << "" << -1LL << "";
    QTest::newRow("unknown type") << "9[\"x\"]" << false << 0 << "" << -1LL << "";
    QTest::newRow("broken json") << "2[\"x\"" << false << 0 << "" << -1LL << "";
    // Text after a complete JSON value is rejected, not ignored.
    QTest::newRow("trailing garbage") << "2[\"x\"]]" << false << 0 << "" << -1LL << "";
    QTest::newRow("event without name") << "2[]" << false << 0 << "" << -1LL << "";
    QTest::newRow("event named by a number") << "2[1]" << false << 0 << "" << -1LL << "";
    QTest::newRow("event payload an object") << "2{\"a\":1}" << false << 0 << "" << -1LL << "";
    // Disconnect must carry no payload, and connect accepts an object but not a list.
    QTest::newRow("disconnect with payload") << "1{}" << false << 0 << "" << -1LL << "";
    QTest::newRow("connect with a list") << "0[1]" << false << 0 << "" << -1LL << "";
    QTest::newRow("binary without count") << "5[\"b\"]" << false << 0 << "" << -1LL << "";
}

void TestSocketIo::packetDecoding()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QString error;
    // A failed decode returns nullopt and must fill error; the invalid rows check both.
    const std::optional<SocketIoPacket> packet = SocketIoPacket::decode(text, &error);
    QCOMPARE(packet.has_value(), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QFETCH(int, type);
    QFETCH(QString, nsp);
    QFETCH(qint64, ackId);
    QFETCH(QString, data);
    QCOMPARE(int(packet->type), type);
    QCOMPARE(packet->nsp, nsp);
    // A missing ack id is mapped to -1 to match the data column.
    QCOMPARE(packet->ackId.value_or(-1), ackId);
    // An empty data column means the payload must be undefined. Otherwise the expected text is
    // wrapped in brackets so scalars like "nope" parse as an array element.
    if (data.isEmpty())
        QVERIFY(packet->data.isUndefined());
    else
        QCOMPARE(packet->data, QJsonDocument::fromJson("[" + data.toUtf8() + "]").array().at(0));
}

void TestSocketIo::packetEncoding()
{
    using Type = SocketIoPacket::Type;
    QCOMPARE((SocketIoPacket{.type = Type::Connect}.encode()), QStringLiteral("0"));
    QCOMPARE((SocketIoPacket{.type = Type::Connect,
                             .data = QJsonObject{{QStringLiteral("token"), QStringLiteral("t")}}}
                  .encode()),
             QStringLiteral("0{\"token\":\"t\"}"));
    QCOMPARE((SocketIoPacket{.type = Type::Disconnect}.encode()), QStringLiteral("1"));
    const QJsonArray args{QStringLiteral("typing:start"),
                          QJsonObject{{QStringLiteral("chatId"), QStringLiteral("ä")}}};
    const QString event = SocketIoPacket{.type = Type::Event, .data = args}.encode();
    QCOMPARE(event, QStringLiteral("2[\"typing:start\",{\"chatId\":\"ä\"}]"));
    // Decoding the encoded event gives back the same array, including the non-ASCII character.
    QCOMPARE(SocketIoPacket::decode(event, nullptr)->data, QJsonValue(args));
}

void TestSocketIo::backoffDelays_data()
{
    QTest::addColumn<double>("random");
    QTest::addColumn<QList<qint64>>("delays");

    // No draw: the pure doubling from 2000 ms, capped at 30000 ms.
    QTest::newRow("no variation") << 0.0 << QList<qint64>{2000, 4000, 8000, 16000, 30000, 30000};
    // floor(0.15 * 10) is odd: the delay grows by floor(0.15 * 0.5 * delay).
    QTest::newRow("varied upwards") << 0.15 << QList<qint64>{2150, 4300, 8600, 17200, 30000, 30000};
    // floor(0.8 * 10) is even: the delay shrinks by floor(0.8 * 0.5 * delay).
    QTest::newRow("varied downwards") << 0.8 << QList<qint64>{1200, 2400, 4800, 9600, 19200, 30000};
}

void TestSocketIo::backoffDelays()
{
    QFETCH(double, random);
    QFETCH(QList<qint64>, delays);
    // The captured draw is returned for every next(). Example with 0.8: 2000 − floor(0.4 × 2000) =
    // 1200. The fifth delay is 32000 − 12800 = 19200, so the cap applies after the variation.
    SocketIoBackoff backoff({.initial = 2000ms, .max = 30000ms, .random = [random] { return random; }});
    for (qint64 expected : delays)
        QCOMPARE(backoff.next().count(), expected);
    // attempts() counts calls to next(), one per expected delay.
    QCOMPARE(backoff.attempts(), delays.size());

    // Far past the cap the delay stays finite and capped.
    for (int i = 0; i < 5000; ++i)
        backoff.next();
    QVERIFY(backoff.next().count() <= 30000);
    QVERIFY(backoff.next().count() > 0);
    // reset() clears the count, and the next delay is the row's first one again.
    backoff.reset();
    QCOMPARE(backoff.attempts(), 0);
    QCOMPARE(backoff.next().count(), delays.first());
}

void TestSocketIo::handshakeCarriesTokenInPayloadOnly()
{
    auto client = connectedClient();
    QVERIFY(client);
    QVERIFY(client->isConnected());

    const QJsonArray connections = m_sockets.connections();
    QCOMPARE(connections.size(), 1);
    const QJsonObject connection = connections.first().toObject();
    // The token travels only in the connect packet's auth object.
    QCOMPARE(connection.value(QStringLiteral("auth")).toObject(),
             (QJsonObject{{QStringLiteral("token"), aliceToken}}));
    // The query holds just the engine version and transport, and the URL must not contain the
    // token.
    QCOMPARE(connection.value(QStringLiteral("query")).toObject(),
             (QJsonObject{{QStringLiteral("EIO"), QStringLiteral("4")},
                          {QStringLiteral("transport"), QStringLiteral("websocket")}}));
    const QString url = connection.value(QStringLiteral("url")).toString();
    QVERIFY(url.startsWith(QStringLiteral("/socket.io/?")));
    QVERIFY(!url.contains(aliceToken));
    QVERIFY(m_server.contractFailures().isEmpty());
}

void TestSocketIo::eventsTravelBothWays_data()
{
    QTest::addColumn<QJsonValue>("payload");

    QTest::newRow("plain") << QJsonValue(QJsonObject{{QStringLiteral("chatId"), QStringLiteral("chat-1")}});
    QTest::newRow("non-ascii") << QJsonValue(
        QJsonObject{{QStringLiteral("chatId"), QStringLiteral("Grüße aus der Kneipe 🍺 – „Punk“ ß 日本")}});
    QTest::newRow("large") << QJsonValue(
        QJsonObject{{QStringLiteral("chatId"), QString(600 * 1024, QLatin1Char('x')) + QStringLiteral("ü")}});
    QTest::newRow("nested") << QJsonValue(
        QJsonObject{{QStringLiteral("chatId"), QStringLiteral("c")},
                    {QStringLiteral("extra"),
                     QJsonArray{1, 2.5, true, QJsonValue(), QJsonObject{{QStringLiteral("k"), "v"}}}}});
}

void TestSocketIo::eventsTravelBothWays()
{
    QFETCH(QJsonValue, payload);
    auto client = connectedClient();
    QVERIFY(client);

    client->emitEvent(QStringLiteral("message:read"), {payload});
    // The server records each event with its name and argument array.
    QTRY_COMPARE(m_sockets.events().size(), 1);
    const QJsonObject received = m_sockets.events().first().toObject();
    QCOMPARE(received.value(QStringLiteral("event")).toString(), QStringLiteral("message:read"));
    QCOMPARE(received.value(QStringLiteral("args")).toArray(), QJsonArray{payload});

    QSignalSpy events(client.get(), &SocketIoClient::eventReceived);
    // push returns how many sockets received the event; one client is connected here.
    QCOMPARE(m_sockets.push({.event = QStringLiteral("message:edited"), .args = {payload}}), 1);
    QTRY_COMPARE(events.size(), 1);
    QCOMPARE(events.first().at(0).toString(), QStringLiteral("message:edited"));
    QCOMPARE(events.first().at(1).toJsonArray(), QJsonArray{payload});
}

void TestSocketIo::serverEventsOfEveryShape()
{
    auto client = connectedClient();
    QVERIFY(client);
    QSignalSpy events(client.get(), &SocketIoClient::eventReceived);

    // An event without args arrives with an empty array. The event that asks for an ack is still
    // delivered like the others.
    m_sockets.push({.event = QStringLiteral("checkin:update")});
    m_sockets.push({.event = QStringLiteral("two"), .args = {QStringLiteral("a"), 2}});
    m_sockets.push(
        {.event = QStringLiteral("asks-ack"), .args = {QJsonObject{{QStringLiteral("x"), 1}}}, .ack = true});
    m_sockets.push({.event = QStringLiteral("text"), .args = {QStringLiteral("nur Text")}});
    QTRY_COMPARE(events.size(), 4);

    QCOMPARE(events.at(0).at(0).toString(), QStringLiteral("checkin:update"));
    QCOMPARE(events.at(0).at(1).toJsonArray(), QJsonArray{});
    QCOMPARE(events.at(1).at(1).toJsonArray(), (QJsonArray{QStringLiteral("a"), 2}));
    QCOMPARE(events.at(2).at(0).toString(), QStringLiteral("asks-ack"));
    QCOMPARE(events.at(2).at(1).toJsonArray(), (QJsonArray{QJsonObject{{QStringLiteral("x"), 1}}}));
    QCOMPARE(events.at(3).at(1).toJsonArray(), QJsonArray{QStringLiteral("nur Text")});
    // None of the four shapes closes the connection.
    QVERIFY(client->isConnected());
}

void TestSocketIo::binaryPacketsAreIgnored()
{
    auto client = connectedClient();
    QVERIFY(client);
    QSignalSpy events(client.get(), &SocketIoClient::eventReceived);
    QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);

    // The debug line must appear; QTest fails the test if an ignored message never arrives.
    QTest::ignoreMessage(QtDebugMsg, "[SocketIo] binary packet ignored");
    m_sockets.push({.event = QStringLiteral("blob"), .args = {QStringLiteral("bytes")}, .binary = true});
    m_sockets.push({.event = QStringLiteral("after"), .args = {1}});
    QTRY_COMPARE(events.size(), 1);
    // "after" was pushed last, so its arrival means the binary packet was already handled; a count
    // of 1 shows it produced no event.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().at(0).toString(), QStringLiteral("after"));
    QCOMPARE(disconnected.size(), 0);
    QVERIFY(client->isConnected());
}

void TestSocketIo::unreadablePacketRaisesErrorAndReconnects_data()
{
    QTest::addColumn<QString>("raw");
    QTest::newRow("broken json") << QStringLiteral("2[\"message:new\",{\"id\":");
    QTest::newRow("unknown packet type") << QStringLiteral("8");
    QTest::newRow("event without name") << QStringLiteral("2[]");
}

void TestSocketIo::unreadablePacketRaisesErrorAndReconnects()
{
    QFETCH(QString, raw);
    auto client = connectedClient();
    QVERIFY(client);
    ClientLog log(*client);
    QSignalSpy connected(client.get(), &SocketIoClient::connected);

    // sendRaw returns how many sockets received the text.
    QCOMPARE(m_sockets.sendRaw(raw), 1);
    QTRY_COMPARE(connected.size(), 1);
    // Exactly three entries in this order: a parse error is reported, the connection closes with
    // that reason, and the client reconnects by itself.
    QCOMPARE(log.entries.size(), 3);
    QVERIFY(log.entries.at(0).startsWith(QStringLiteral("error:parse error")));
    QVERIFY(log.entries.at(1).startsWith(QStringLiteral("disconnect:parse error")));
    QCOMPARE(log.entries.at(2), QStringLiteral("connect"));
    // Only one socket remains on the server, so the broken one was closed.
    QTRY_COMPARE(m_sockets.socketIds().size(), 1);
}

void TestSocketIo::serverDisconnectEndsRetrying()
{
    auto client = connectedClient();
    QVERIFY(client);
    QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
    QSignalSpy connected(client.get(), &SocketIoClient::connected);

    // With false the server ends the session itself, giving "io server disconnect". With true it
    // drops the transport, giving "transport close".
    QCOMPARE(m_sockets.disconnectSockets(false), 1);
    QTRY_COMPARE(disconnected.size(), 1);
    QCOMPARE(disconnected.first().first().toString(), QStringLiteral("io server disconnect"));
    QVERIFY(!client->isConnected());
    // Retries would come every 20 ms; none comes.
    QVERIFY(!connected.wait(300));
    // Still one recorded connection: no automatic retry happened.
    QCOMPARE(m_sockets.connections().size(), 1);

    // An explicit open() reconnects even after a server-side disconnect.
    client->open();
    QTRY_COMPARE(connected.size(), 1);
    QCOMPARE(m_sockets.connections().size(), 2);
}

void TestSocketIo::droppedTransportReconnects()
{
    auto client = connectedClient();
    QVERIFY(client);
    QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
    QSignalSpy connected(client.get(), &SocketIoClient::connected);

    // A dropped transport is retried automatically, with no open() call.
    QCOMPARE(m_sockets.disconnectSockets(true), 1);
    QTRY_COMPARE(connected.size(), 1);
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(disconnected.first().first().toString(), QStringLiteral("transport close"));
    QTRY_COMPARE(m_sockets.socketIds().size(), 1);
    // Two connections recorded: the original one and the automatic retry.
    QCOMPARE(m_sockets.connections().size(), 2);
}

void TestSocketIo::refusedTokenIsNotRetried()
{
    auto client = makeClient(m_server.baseUrl(), QStringLiteral("wrong-token"));
    ClientLog log(*client);
    QSignalSpy errors(client.get(), &SocketIoClient::connectError);
    client->open();
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("unauthorized"));
    // No second error within 300 ms although the retry delay is 20 ms, so a refused token is not
    // retried.
    QVERIFY(!errors.wait(300));
    QCOMPARE(log.entries, QStringList{QStringLiteral("connect_error:unauthorized")});
    // The refused handshake is recorded as a contract failure, and its reason must not echo the
    // token.
    const QJsonArray failures = m_server.contractFailures();
    QCOMPARE(failures.size(), 1);
    QVERIFY(!failures.first()
                 .toObject()
                 .value(QStringLiteral("reason"))
                 .toString()
                 .contains(QStringLiteral("wrong-token")));

    // A later open() tries again, here with the same outcome.
    client->open();
    QTRY_COMPARE(errors.size(), 2);
    QCOMPARE(m_server.contractFailures().size(), 2);
}

void TestSocketIo::serverRestartWithEmitsHeldInOrder()
{
    // The client connects through a relay whose port stays fixed, so closing and reopening it
    // behaves like a server restart.
    const int port = m_sockets.openRelay();
    auto client = connectedClient(m_sockets.relayUrl(port));
    QVERIFY(client);
    ClientLog log(*client);
    QSignalSpy connected(client.get(), &SocketIoClient::connected);

    QCOMPARE(m_sockets.closeRelay(), 1);
    // At least two failed retries, so the emits below stay held across several attempts.
    QTRY_VERIFY(log.count(QStringLiteral("reconnect_error")) >= 2);
    QVERIFY(!client->isConnected());
    for (int i = 0; i < 5; ++i)
        client->emitEvent(QStringLiteral("typing:start"),
                          {QJsonObject{{QStringLiteral("chatId"), QString::number(i)}}});
    // Emits made while disconnected are held; none reach the server yet.
    QVERIFY(m_sockets.events().isEmpty());

    QCOMPARE(m_sockets.openRelay(port), port);
    QTRY_COMPARE(connected.size(), 1);
    // The first entry is the dropped transport, then failed attempts, and the last is the new
    // connection.
    QCOMPARE(log.entries.first(), QStringLiteral("disconnect:transport close"));
    QVERIFY(log.entries.at(1).startsWith(QStringLiteral("connect_error:")));
    QCOMPARE(log.entries.last(), QStringLiteral("connect"));

    // All five held emits arrive in the order they were made, chatId "0" through "4".
    QTRY_COMPARE(m_sockets.events().size(), 5);
    const QJsonArray events = m_sockets.events();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(events.at(i)
                     .toObject()
                     .value(QStringLiteral("args"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("chatId")),
                 QJsonValue(QString::number(i)));
}

void TestSocketIo::frozenConnectionEndsInPingTimeout()
{
    // Shortens the relay's heartbeat so a silent line is noticed quickly.
    m_sockets.setHeartbeat(300, 300);
    const int port = m_sockets.openRelay();
    auto client = connectedClient(m_sockets.relayUrl(port));
    QVERIFY(client);
    QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
    QSignalSpy connected(client.get(), &SocketIoClient::connected);

    // A few heartbeats pass while the line is healthy.
    QVERIFY(!disconnected.wait(1000));
    // Freezing stops traffic without closing the socket, so only the heartbeat can notice it,
    // giving "ping timeout".
    QCOMPARE(m_sockets.freezeRelay(), 1);
    QTRY_COMPARE(disconnected.size(), 1);
    QCOMPARE(disconnected.first().first().toString(), QStringLiteral("ping timeout"));
    // The next connection through the relay is not frozen.
    QTRY_COMPARE(connected.size(), 1);
    QVERIFY(client->isConnected());
}

void TestSocketIo::silentServerTimesOut()
{
    // Accepts TCP connections but never answers the handshake.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    SocketIoOptions options;
    // 150 ms for the handshake. The 10h delays prevent any retry during the test, so exactly one
    // entry is logged.
    options.timeout = 150ms;
    options.reconnectionDelay = 10h;
    options.reconnectionDelayMax = 10h;
    auto client =
        makeClient(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), aliceToken, options);
    ClientLog log(*client);
    QSignalSpy errors(client.get(), &SocketIoClient::connectError);
    client->open();
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(log.entries, QStringList{QStringLiteral("connect_error:timeout")});
}

void TestSocketIo::attemptLimitEndsInReconnectFailed()
{
    // Opening and then closing the relay yields a port where nothing listens.
    const int port = m_sockets.openRelay();
    m_sockets.closeRelay();
    SocketIoOptions options;
    options.reconnectionAttempts = 2;
    auto client = makeClient(m_sockets.relayUrl(port), aliceToken, options);
    ClientLog log(*client);
    QSignalSpy failed(client.get(), &SocketIoClient::reconnectFailed);
    client->open();
    QTRY_COMPARE(failed.size(), 1);
    // The first attempt logs connect_error; each retry logs connect_error plus reconnect_error. On
    // the second retry, reconnect_failed comes before that retry's reconnect_error.
    QCOMPARE(log.kinds(), (QStringList{
                              QStringLiteral("connect_error"),
                              QStringLiteral("connect_error"),
                              QStringLiteral("reconnect_error"),
                              QStringLiteral("connect_error"),
                              QStringLiteral("reconnect_failed"),
                              QStringLiteral("reconnect_error"),
                          }));
    // After reconnect_failed no further attempt is made.
    QVERIFY(!failed.wait(300));
    QCOMPARE(log.entries.size(), 6);

    // open() starts over with a fresh count.
    m_sockets.openRelay(port);
    QSignalSpy connected(client.get(), &SocketIoClient::connected);
    // open() starts over with a fresh attempt count and connects now that the relay is back.
    client->open();
    QTRY_COMPARE(connected.size(), 1);
}

void TestSocketIo::openDuringBackoffTriesAtOnce()
{
    const int port = m_sockets.openRelay();
    m_sockets.closeRelay();
    SocketIoOptions options;
    options.reconnectionDelay = 10h;
    options.reconnectionDelayMax = 10h;
    auto client = makeClient(m_sockets.relayUrl(port), aliceToken, options);
    ClientLog log(*client);
    QSignalSpy errors(client.get(), &SocketIoClient::connectError);
    client->open();
    // The first attempt fails, and the next retry is ten hours away.
    QTRY_COMPARE(errors.size(), 1);

    // Waiting ten hours for the retry; open() tries now and counts as a retry.
    client->open();
    QTRY_COMPARE(errors.size(), 2);
    // The early attempt logs the same pair a timed retry would: connect_error, then
    // reconnect_error.
    QCOMPARE(log.kinds(), (QStringList{QStringLiteral("connect_error"), QStringLiteral("connect_error"),
                                       QStringLiteral("reconnect_error")}));

    m_sockets.openRelay(port);
    QSignalSpy connected(client.get(), &SocketIoClient::connected);
    client->open();
    QTRY_COMPARE(connected.size(), 1);
}

void TestSocketIo::openIsIgnoredWhileConnectingOrConnected()
{
    auto client = makeClient(m_server.baseUrl());
    QSignalSpy connected(client.get(), &SocketIoClient::connected);
    client->open();
    // The second open() arrives while the first is still connecting and is ignored.
    client->open();
    QTRY_COMPARE(connected.size(), 1);
    client->open();
    // A third open() while connected starts nothing: no new signal and one recorded connection.
    QVERIFY(!connected.wait(200));
    QCOMPARE(connected.size(), 1);
    QCOMPARE(m_sockets.connections().size(), 1);
}

void TestSocketIo::heldEmitsPrecedeConnectListeners()
{
    auto client = makeClient(m_server.baseUrl());
    // Emits made before open() are held until connected.
    client->emitEvent(QStringLiteral("typing:start"), {QJsonObject{{QStringLiteral("chatId"), "1"}}});
    client->emitEvent(QStringLiteral("ping:online"));
    client->emitEvent(QStringLiteral("typing:stop"), {QJsonObject{{QStringLiteral("chatId"), "1"}}});
    // An emit from a connected listener must be sent after the held ones, so held emits are
    // flushed before listeners run.
    connect(client.get(), &SocketIoClient::connected, this, [&client] {
        client->emitEvent(QStringLiteral("message:read"), {QJsonObject{{QStringLiteral("chatId"), "1"}}});
    });
    client->open();
    QTRY_COMPARE(m_sockets.events().size(), 4);
    QCOMPARE(eventNames(m_sockets.events()),
             (QStringList{QStringLiteral("typing:start"), QStringLiteral("ping:online"),
                          QStringLiteral("typing:stop"), QStringLiteral("message:read")}));
    QVERIFY(m_server.contractFailures().isEmpty());
}

void TestSocketIo::disposeSaysGoodbyeAndStaysClosed()
{
    auto client = connectedClient();
    QVERIFY(client);
    ClientLog log(*client);
    client->dispose();
    // Checked without waiting: dispose() emits the disconnect before it returns.
    QCOMPARE(log.entries, QStringList{QStringLiteral("disconnect:io client disconnect")});
    QVERIFY(!client->isConnected());
    // The server sees a namespace disconnect from the client, not a dropped transport.
    QTRY_COMPARE(
        m_sockets.connections().first().toObject().value(QStringLiteral("disconnectReason")).toString(),
        QStringLiteral("client namespace disconnect"));

    // After dispose(), a second dispose, an emit and an open() all do nothing: no signals,
    // connections or events.
    client->dispose();
    client->emitEvent(QStringLiteral("ping:online"));
    client->open();
    QSignalSpy connected(client.get(), &SocketIoClient::connected);
    QVERIFY(!connected.wait(300));
    QCOMPARE(log.entries.size(), 1);
    QCOMPARE(m_sockets.connections().size(), 1);
    QVERIFY(m_sockets.events().isEmpty());
}

void TestSocketIo::disposeBeforeConnectDropsHeldEmits()
{
    auto client = makeClient(m_server.baseUrl());
    ClientLog log(*client);
    client->emitEvent(QStringLiteral("ping:online"));
    client->open();
    // Disposing before the connection completes emits no signals and drops the held emit.
    client->dispose();
    QVERIFY(log.entries.isEmpty());

    // A fresh client on the same server sends only its own emits.
    auto next = connectedClient();
    QVERIFY(next);
    next->emitEvent(QStringLiteral("typing:stop"), {QJsonObject{{QStringLiteral("chatId"), "x"}}});
    QTRY_COMPARE(m_sockets.events().size(), 1);
    QCOMPARE(eventNames(m_sockets.events()), QStringList{QStringLiteral("typing:stop")});
    // The disposed client's log stays empty even after the second client's traffic.
    QVERIFY(log.entries.isEmpty());
}

QTEST_GUILESS_MAIN(TestSocketIo)
#include "tst_socket_io.moc"
