#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>

class QTcpSocket;

// Waits on the loopback interface for the one browser request that a sign-in provider
// redirects back to the program. Only that path with the attempt's `state` is answered (with a
// page saying the window may be closed); any other request gets 404, a redirect with another
// state 400, and the wait goes on, so a page that guesses the port cannot end the sign-in. The
// first matching redirect, the time limit or `cancel` ends the wait and closes the listener.
class LoopbackRedirectListener : public QObject
{
    Q_OBJECT
public:
    enum class Ending { Redirected, TimedOut, Cancelled };
    struct Result
    {
        Ending ending = Ending::Cancelled;
        // The redirect's query parameters (code, state, error, ...).
        QUrlQuery query;
    };

    explicit LoopbackRedirectListener(QObject *parent = nullptr);

    // Listens on 127.0.0.1 on a free port for at most `limit`, for a redirect carrying `state`;
    // false when no port could be had.
    bool listen(std::chrono::milliseconds limit, QString state);
    // "http://127.0.0.1:<port>/callback" while it listens.
    QUrl redirectUri() const;
    // Ends a wait that has not ended yet.
    void cancel();

signals:
    // Once per wait.
    void ended(LoopbackRedirectListener::Result result);

private:
    void accept();
    void readRequest(QTcpSocket *socket);
    void finish(Result result);

    QTcpServer m_server;
    QTimer m_limit;
    bool m_waiting = false;
    QString m_state;
};
