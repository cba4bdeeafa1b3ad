/*
 * Runs a loopback WebSocket server on a system-chosen port, with an address that carries a random
 * hex secret. The first connection with that path becomes the page socket. Each binary message is
 * split into a little-endian header length, a JSON header and the pixel bytes. These are emitted
 * as pictureArrived, and the message is then acknowledged with "next".
 */
#include "call_picture_socket.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

#include <cstring>

namespace {

// The largest message the page sends: a frame of the largest size at 4 bytes a pixel, its header
// and the header's length. Anything larger closes the socket before it is buffered whole.
constexpr quint64 largestMessage =
    4 + CallPictureSocket::largestHeader +
    quint64(CallPictureSocket::largestSide) * CallPictureSocket::largestSide * 4;

QString randomSecret()
{
    // 16 random bytes, filled as four 32-bit words, become 32 hex characters.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

CallPictureSocket::CallPictureSocket(QObject *parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("lumtra-call"), QWebSocketServer::NonSecureMode, this)),
      m_secret(randomSecret())
{
    connect(m_server, &QWebSocketServer::newConnection, this, &CallPictureSocket::takeConnection);
    // Port 0 lets the system pick a free port; if listening fails, address stays empty.
    m_server->listen(QHostAddress::LocalHost, 0);
}

CallPictureSocket::~CallPictureSocket()
{
    m_server->close();
}

QString CallPictureSocket::address() const
{
    if (!m_server->isListening())
        return {};
    return QStringLiteral("ws://127.0.0.1:%1/%2").arg(m_server->serverPort()).arg(m_secret);
}

void CallPictureSocket::takeConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        // One page, and only with the secret it was told.
        if (m_page || socket->requestUrl().path() != QLatin1Char('/') + m_secret) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(largestMessage);
        socket->setMaxAllowedIncomingFrameSize(largestMessage);
        m_page = socket;
        connect(socket, &QWebSocket::binaryMessageReceived, this, &CallPictureSocket::takeMessage);
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void CallPictureSocket::takeMessage(const QByteArray &message)
{
    // The page is held in a local QPointer because a slot on pictureArrived runs before the reply,
    // and the socket may be gone by then.
    QPointer<QWebSocket> page = m_page;
    quint32 headerSize = 0;
    if (message.size() >= 4)
        std::memcpy(&headerSize, message.constData(), 4);
    headerSize = qFromLittleEndian(headerSize);
    // A message that is too short, or whose header is longer than largestHeader or than the
    // message itself, emits nothing but is still acknowledged, so the page keeps sending.
    if (message.size() >= 4 && headerSize <= largestHeader && 4 + qsizetype(headerSize) <= message.size()) {
        const QJsonObject header = QJsonDocument::fromJson(message.mid(4, headerSize)).object();
        emit pictureArrived(header.value(QStringLiteral("trackId")).toString(), header.toVariantMap(),
                            message.sliced(4 + headerSize));
    }
    if (page)
        page->sendTextMessage(QStringLiteral("next"));
}
