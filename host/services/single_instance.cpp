#include "services/single_instance.h"

#include "utils/signal_awaiter.h"

#include <QCoreApplication>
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

// A later start checks the lock this often while it waits; an answer wakes it at once.
constexpr std::chrono::milliseconds lockCheckInterval(100);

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
    listen();
    return Claim::Ours;
}

void SingleInstance::listen()
{
    // Holding the lock, a socket file left behind is ours to replace.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath))
        qWarning().noquote() << "[SingleInstance] later starts cannot reach this copy:"
                             << m_server.errorString();
    // A quitting copy would take a hand-over and drop it: a later start waits for the lock instead.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, &m_server, &QLocalServer::close);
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

QCoro::Task<SingleInstance::HandOver> SingleInstance::handOver(QStringList arguments,
                                                               std::chrono::milliseconds limit)
{
    QPointer<SingleInstance> self(this);
    const QDeadlineTimer deadline(limit);
    const QByteArray message = encodeArguments(arguments);
    QLocalSocket socket;
    bool sent = false;
    while (!deadline.hasExpired()) {
        // The copy that held the lock has ended (or was killed): this one runs instead.
        if (m_lock.tryLock(0)) {
            qDebug() << "[SingleInstance] the running copy has ended; this copy runs";
            listen();
            co_return HandOver::Claimed;
        }
        // The running copy may be between taking the lock and listening, or quitting and no
        // longer listening: a refused or missing socket is tried again after the next check.
        if (socket.state() == QLocalSocket::UnconnectedState) {
            socket.connectToServer(m_socketPath);
            sent = false;
        }
        if (socket.state() == QLocalSocket::ConnectedState && !sent) {
            socket.write(message);
            sent = true;
        }
        if (socket.canReadLine()) {
            if (socket.readLine() == acknowledgement) {
                qDebug() << "[SingleInstance] handed over to the running copy";
                co_return HandOver::Delivered;
            }
            socket.abort();
        }
        co_await awaitSignal(
            &socket, &QLocalSocket::readyRead,
            std::min(lockCheckInterval, std::chrono::milliseconds(deadline.remainingTime())));
        if (!self)
            co_return HandOver::Unanswered;
    }
    qWarning() << "[SingleInstance] the running copy did not answer";
    co_return HandOver::Unanswered;
}
