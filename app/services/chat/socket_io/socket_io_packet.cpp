/*
 * Turns Socket.IO packets into their text form and back. `encode` writes the fields in wire order
 * and leaves out the default namespace "/", a missing ack id, and any payload that is neither an
 * object nor an array. `decode` reads the same fields from left to right with one moving index. It
 * then checks the payload's shape against the type through `payloadFits`, so a decoded packet only
 * carries a payload its type allows.
 */
#include "services/chat/socket_io/socket_io_packet.h"

#include "utils/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Event packets need an array whose first element is a string. An empty array fails, since `at(0)`
// past the end gives an undefined value.
bool payloadFits(SocketIoPacket::Type type, const QJsonValue &data)
{
    using Type = SocketIoPacket::Type;
    switch (type) {
    case Type::Connect:
        return data.isObject() || data.isUndefined();
    case Type::Disconnect:
        return data.isUndefined();
    case Type::ConnectError:
        return data.isObject() || data.isString();
    case Type::Event:
    case Type::BinaryEvent:
        return data.isArray() && data.toArray().at(0).isString();
    case Type::Ack:
    case Type::BinaryAck:
        return data.isArray();
    }
    return false;
}

std::optional<QJsonValue> parsePayload(QStringView json)
{
    if (json.startsWith(QLatin1Char('[')) || json.startsWith(QLatin1Char('{')))
        return parseJsonText(json.toUtf8());
    // A bare string or number (a connect error of older servers) parses inside an array.
    QJsonParseError parseError;
    // Any other text is wrapped in brackets and must yield exactly one element. So "\"no\""
    // becomes the string "no", while "1,2" parses as two values and is refused.
    const QJsonDocument wrapped =
        QJsonDocument::fromJson(QByteArrayLiteral("[") + json.toUtf8() + QByteArrayLiteral("]"), &parseError);
    if (parseError.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().at(0);
}

std::optional<SocketIoPacket> fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

QString SocketIoPacket::encode() const
{
    QString text = QString::number(int(type));
    if (type == Type::BinaryEvent || type == Type::BinaryAck)
        text += QString::number(attachments) + QLatin1Char('-');
    if (nsp != QLatin1StringView("/"))
        text += nsp + QLatin1Char(',');
    if (ackId)
        text += QString::number(*ackId);
    if (data.isObject())
        text += QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    else if (data.isArray())
        text += QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    return text;
}

std::optional<SocketIoPacket> SocketIoPacket::decode(const QString &text, QString *error)
{
    if (text.isEmpty() || text.at(0) < QLatin1Char('0') || text.at(0) > QLatin1Char('6'))
        return fail(error, QStringLiteral("unknown packet type"));
    SocketIoPacket packet;
    // The digit maps straight to the enum, whose values run from 0 to 6 in wire order.
    packet.type = Type(text.at(0).unicode() - '0');
    qsizetype at = 1;

    if (packet.type == Type::BinaryEvent || packet.type == Type::BinaryAck) {
        const qsizetype dash = text.indexOf(QLatin1Char('-'), at);
        bool ok = false;
        // A binary packet without a '-' leaves `ok` false and fails.
        packet.attachments = dash < 0 ? 0 : text.mid(at, dash - at).toInt(&ok);
        if (!ok || packet.attachments < 0)
            return fail(error, QStringLiteral("illegal attachments"));
        at = dash + 1;
    }

    if (at < text.size() && text.at(at) == QLatin1Char('/')) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), at);
        const qsizetype end = comma < 0 ? text.size() : comma;
        packet.nsp = text.mid(at, end - at);
        // Without a comma, the whole rest of the text is the namespace and nothing follows it.
        at = comma < 0 ? text.size() : comma + 1;
    }

    const qsizetype digitsStart = at;
    // Only ASCII digits count, because `isDigit` also accepts digits of other scripts. For
    // example, "2/chat,12[\"msg\"]" gives namespace "/chat", ack id 12 and payload ["msg"].
    while (at < text.size() && text.at(at).isDigit() && text.at(at).unicode() < 128)
        ++at;
    if (at > digitsStart) {
        bool ok = false;
        packet.ackId = text.mid(digitsStart, at - digitsStart).toLongLong(&ok);
        if (!ok)
            return fail(error, QStringLiteral("illegal ack id"));
    }

    if (at < text.size()) {
        const std::optional<QJsonValue> payload = parsePayload(QStringView(text).mid(at));
        if (!payload)
            return fail(error, QStringLiteral("invalid payload"));
        packet.data = *payload;
    }

    if (!payloadFits(packet.type, packet.data))
        return fail(error, QStringLiteral("invalid payload"));
    return packet;
}
