#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// One Socket.IO (protocol 5) packet as it travels inside an Engine.IO message:
// <type>[<attachments>-][<namespace>,][<ack id>][<JSON payload>].
struct SocketIoPacket
{
    enum class Type {
        Connect = 0,
        Disconnect = 1,
        Event = 2,
        Ack = 3,
        ConnectError = 4,
        BinaryEvent = 5,
        BinaryAck = 6,
    };

    Type type = Type::Event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> ackId;
    int attachments = 0;
    // Undefined when the packet carries no payload.
    QJsonValue data = QJsonValue(QJsonValue::Undefined);

    QString encode() const;
    // No value for text that is not a well-formed packet; `error` then says why.
    static std::optional<SocketIoPacket> decode(const QString &text, QString *error);
};
