#pragma once

#include "services/chat/socket_io/socket_io_backoff.h"
#include "services/chat/socket_io/socket_io_options.h"

#include <QJsonArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QWebSocket;
struct SocketIoPacket;

// A Socket.IO (protocol 5, Engine.IO 4) client of the root namespace over a WebSocket, with the
// reference client's connection life: a CONNECT carrying `auth`, pings answered, emits held while
// not connected and sent in order at the next connect, reconnection with a growing delay.
// A refusal of CONNECT or a DISCONNECT from the server ends the retrying; only `open()` starts
// again. The events below may be emitted while a handler of an earlier one still runs on the stack
// of the caller; handlers may call `open()` and `dispose()` but must not delete the client directly.
class SocketIoClient : public QObject
{
    Q_OBJECT
public:
    explicit SocketIoClient(SocketIoOptions options, QObject *parent = nullptr);
    ~SocketIoClient() override;

    // Starts an attempt unless one runs or the client is connected; while waiting to retry it
    // tries at once and keeps its attempt count. Nothing after `dispose()`.
    void open();
    // Says goodbye to the server when connected, stops every timer, drops held emits and stays
    // closed for good. Emits one final `disconnected` only when it was connected.
    void dispose();

    bool isConnected() const { return m_phase == Phase::Connected; }

    // Sends the event with its arguments when connected, otherwise holds it for the next connect.
    void emitEvent(const QString &event, const QJsonArray &args = {});

signals:
    void connected();
    void disconnected(const QString &reason);
    // An attempt failed: unreachable, refused, timed out, or the transport broke before CONNECT.
    void connectError(const QString &message);
    // An unreadable packet arrived; the transport is closed right after.
    void errorOccurred(const QString &message);
    // A retry attempt failed (after its `connectError`).
    void reconnectError(const QString &message);
    // The attempt limit is reached; the client stays closed until `open()`.
    void reconnectFailed();
    void eventReceived(const QString &event, const QJsonArray &args);

private:
    enum class Phase { Idle, Opening, Connected, Waiting, Disposed };

    void startAttempt();
    void onTextMessage(const QString &message);
    void onBinaryMessage();
    void onEngineOpen(const QString &json);
    void onPacket(const SocketIoPacket &packet);
    void onConnected();
    void onRefused(const QString &message);
    void onServerDisconnect();
    void loseTransport(const QString &reason, bool unreadable = false);
    // Schedules the next retry; false when the attempts are used up.
    bool scheduleRetry();
    void sendEngine(QChar type, const QString &data = {});
    // Drops the transport and its timers; the client waits for the next `open()`.
    void goIdle(bool polite);
    // Detaches the WebSocket; a connected one is closed politely and deletes itself when gone.
    void releaseTransport(bool polite);

    SocketIoOptions m_options;
    SocketIoBackoff m_backoff;
    Phase m_phase = Phase::Idle;
    bool m_retrying = false;
    bool m_engineOpen = false;
    int m_pendingAttachments = 0;
    QWebSocket *m_transport = nullptr;
    QStringList m_sendBuffer;
    QTimer m_connectTimer;
    QTimer m_retryTimer;
    QTimer m_pingTimer;
};
