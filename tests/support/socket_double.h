#pragma once

#include "test_server.h"

#include <QJsonArray>
#include <QString>

// The socket side of the test double: what the app emitted, pushing events, heartbeat settings
// and the TCP relay through which a test takes the server away or freezes a connection.
class SocketDouble
{
public:
    explicit SocketDouble(TestServer &server) : m_server(server) {}

    // Events the app emitted, oldest first: [{socketId, userId, event, args}].
    QJsonArray events(const QString &event = {});
    // Every accepted connection: [{id, userId, auth, query, url, disconnectReason}].
    QJsonArray connections();
    // Ids of the sockets connected right now.
    QStringList socketIds();

    struct Push
    {
        QString event;
        QJsonArray args;
        QString socketId; // empty: every socket
        bool ack = false;
        bool binary = false;
    };
    int push(const Push &push);
    int sendRaw(const QString &text, const QString &socketId = {});
    // Without `close` the server sends DISCONNECT; with it the connection just ends.
    int disconnectSockets(bool close, const QString &socketId = {});
    void setHeartbeat(int pingIntervalMs, int pingTimeoutMs);
    void echo(const QString &event);

    // Opens the relay (on `port` when given, e.g. to come back where it was) and returns its port.
    int openRelay(int port = 0);
    // The server "goes down": relayed connections end and new ones are refused.
    int closeRelay();
    // Live relayed connections stop passing anything either way, without closing.
    int freezeRelay();
    int relayAccepted();
    QString relayUrl(int port) const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

private:
    TestServer &m_server;
};
