#include "services/single_instance.h"

#include <QCoroLocalSocket>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>

#include <algorithm>

namespace {

// One line each way: the arguments as a JSON array, then the running copy's "ok".
QByteArray encodeArguments(const QStringList &arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

QStringList decodeArguments(const QByteArray &line)
{
    QStringList arguments;
    const QJsonArray values = QJsonDocument::fromJson(line).array();
    for (const QJsonValue &value : values)
        arguments.append(value.toString());
    return arguments;
}

const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), m_lock(QDir(folder).filePath(QStringLiteral("lumtra.lock"))),
      m_socketPath(QDir(folder).filePath(QStringLiteral("lumtra.socket")))
{
    // A running copy's lock never ages out; one whose process is gone is taken over at once.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim()
{
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError)
            return Claim::Taken;
        qWarning().noquote() << "[SingleInstance] cannot make the lock beside" << m_socketPath
                             << "; another running copy cannot be ruled out";
        return Claim::Failed;
    }
    // Holding the lock, a socket file left behind is ours to replace.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath))
        qWarning().noquote() << "[SingleInstance] later starts cannot reach this copy:"
                             << m_server.errorString();
    return Claim::Ours;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxMessageSize)
                    socket->abort();
                return;
            }
            const QStringList arguments = decodeArguments(socket->readLine(maxMessageSize));
            qDebug() << "[SingleInstance] a later start handed over" << arguments.size() << "arguments";
            socket->write(acknowledgement);
            socket->disconnectFromServer();
            emit handedOver(arguments);
        });
    }
}

QCoro::Task<bool> SingleInstance::handOver(QStringList arguments, std::chrono::milliseconds limit)
{
    QPointer<SingleInstance> self(this);
    const QDeadlineTimer deadline(limit);
    const QByteArray message = encodeArguments(arguments);
    // The running copy may be between taking the lock and listening: try until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        // A refused or missing socket fails at once and never signals "connected": waiting for
        // that would spend the whole limit. Only a full backlog leaves the socket connecting.
        if (socket.state() == QLocalSocket::ConnectingState) {
            const std::chrono::milliseconds attempt(std::min<qint64>(deadline.remainingTime(), 1000));
            co_await qCoro(socket).waitForConnected(attempt);
            if (!self)
                co_return false;
        }
        if (socket.state() != QLocalSocket::ConnectedState) {
            const std::chrono::milliseconds pause(100);
            co_await QCoro::sleepFor(pause);
            if (!self)
                co_return false;
            continue;
        }
        socket.write(message);
        while (!socket.canReadLine() && !deadline.hasExpired()) {
            const std::chrono::milliseconds wait(deadline.remainingTime());
            const bool arrived = co_await qCoro(socket).waitForReadyRead(wait);
            if (!self)
                co_return false;
            if (!arrived)
                break;
        }
        if (socket.canReadLine() && socket.readLine() == acknowledgement) {
            qDebug() << "[SingleInstance] handed over to the running copy";
            co_return true;
        }
    }
    qWarning() << "[SingleInstance] the running copy did not answer";
    co_return false;
}
