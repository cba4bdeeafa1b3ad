/*
 * Turns socket-side test actions into JSON calls on the double's /__test/socket control routes
 * through the shared TestServer, and each call waits for the answer. An optional socket id or flag
 * goes into the body only when it is set, so an empty id or a false flag sends no field at all.
 * The counting calls return the number the double reports, or -1 when the answer lacks that field.
 * openRelay is the exception and returns 0 in that case.
 */
#include "socket_double.h"

#include <QJsonObject>
#include <QUrl>

QJsonArray SocketDouble::events(const QString &event)
{
    // The event name is percent-encoded so that a name containing '?', '&' or spaces stays one
    // query value. An empty name asks for every event.
    QString route = QStringLiteral("/__test/socket/events");
    if (!event.isEmpty())
        route += QStringLiteral("?event=") + QString::fromLatin1(QUrl::toPercentEncoding(event));
    return m_server.control("GET", route).toArray();
}

QJsonArray SocketDouble::connections()
{
    return m_server.control("GET", QStringLiteral("/__test/socket/connections")).toArray();
}

// Reads TestServer::sockets() rather than connections(), so only the sockets connected now appear.
// An entry without an id string adds an empty string.
QStringList SocketDouble::socketIds()
{
    QStringList ids;
    for (const QJsonValue &socket : m_server.sockets())
        ids.append(socket.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

int SocketDouble::push(const Push &push)
{
    // args is always sent as a JSON array, even when it is empty.
    QJsonObject body{{QStringLiteral("event"), push.event}, {QStringLiteral("args"), push.args}};
    if (!push.socketId.isEmpty())
        body.insert(QStringLiteral("socketId"), push.socketId);
    if (push.ack)
        body.insert(QStringLiteral("ack"), true);
    if (push.binary)
        body.insert(QStringLiteral("binary"), true);
    // Returns how many sockets the double says it delivered to. -1 means the answer had no
    // delivered count, as happens when the request failed.
    return m_server.control("POST", QStringLiteral("/__test/socket/emit"), body)
        .toObject()
        .value(QStringLiteral("delivered"))
        .toInt(-1);
}

int SocketDouble::sendRaw(const QString &text, const QString &socketId)
{
    QJsonObject body{{QStringLiteral("text"), text}};
    if (!socketId.isEmpty())
        body.insert(QStringLiteral("socketId"), socketId);
    return m_server.control("POST", QStringLiteral("/__test/socket/raw"), body)
        .toObject()
        .value(QStringLiteral("delivered"))
        .toInt(-1);
}

int SocketDouble::disconnectSockets(bool close, const QString &socketId)
{
    QJsonObject body{{QStringLiteral("close"), close}};
    if (!socketId.isEmpty())
        body.insert(QStringLiteral("socketId"), socketId);
    return m_server.control("POST", QStringLiteral("/__test/socket/disconnect"), body)
        .toObject()
        .value(QStringLiteral("disconnected"))
        .toInt(-1);
}

void SocketDouble::setHeartbeat(int pingIntervalMs, int pingTimeoutMs)
{
    m_server.control("POST", QStringLiteral("/__test/socket/settings"),
                     QJsonObject{{QStringLiteral("pingInterval"), pingIntervalMs},
                                 {QStringLiteral("pingTimeout"), pingTimeoutMs}});
}

void SocketDouble::echo(const QString &event)
{
    m_server.control("POST", QStringLiteral("/__test/socket/echo"),
                     QJsonObject{{QStringLiteral("event"), event}});
}

// Port 0 is sent as given. The returned port has no fallback, so a missing answer yields 0, the
// same value that asks for any port.
int SocketDouble::openRelay(int port)
{
    return m_server
        .control("POST", QStringLiteral("/__test/socket/relay/open"),
                 QJsonObject{{QStringLiteral("port"), port}})
        .toObject()
        .value(QStringLiteral("port"))
        .toInt();
}

int SocketDouble::closeRelay()
{
    // The empty object makes control send a "{}" body rather than none.
    return m_server.control("POST", QStringLiteral("/__test/socket/relay/close"), QJsonObject{})
        .toObject()
        .value(QStringLiteral("closed"))
        .toInt(-1);
}

int SocketDouble::freezeRelay()
{
    return m_server.control("POST", QStringLiteral("/__test/socket/relay/freeze"), QJsonObject{})
        .toObject()
        .value(QStringLiteral("frozen"))
        .toInt(-1);
}

int SocketDouble::relayAccepted()
{
    return m_server.control("GET", QStringLiteral("/__test/socket/relay"))
        .toObject()
        .value(QStringLiteral("accepted"))
        .toInt(-1);
}
