/*
 * Serves the one loopback HTTP redirect of a sign-in attempt. listen binds a free localhost port
 * and starts a single-shot timer for the limit. accept wires each new connection to readRequest,
 * which waits for a whole request head, then answers 404, 400 or 200. finish is where every wait
 * ends: it acts only while waiting, stops the timer, closes the server and emits ended, so a
 * timeout, cancel and a redirect cannot each end the same wait.
 */
#include "services/loopback_redirect_listener.h"

#include <QDebug>
#include <QTcpSocket>

namespace {

// Compared with the decoded path of each request and used to build redirectUri.
const QString redirectPath = QStringLiteral("/callback");
// A browser's request line and headers fit easily; anything longer is no redirect of ours.
constexpr qsizetype maxRequestBytes = 16 * 1024;

QByteArray closingPage()
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>Lumtra</title>"
               "</head>\n<body style=\"font-family: sans-serif; text-align: center; margin-top: 20vh\">"
               "<h1>Lumtra</h1><p>Du kannst dieses Fenster jetzt schließen und zu Lumtra "
               "zurückkehren.</p></body></html>\n")
        .toUtf8();
}

// Content-Type is sent only with a body, and Content-Length always, 0 for the 404 and 400 answers;
// "Connection: close" matches the disconnect in answer.
QByteArray response(const QByteArray &status, const QByteArray &body)
{
    QByteArray text = "HTTP/1.1 " + status + "\r\n";
    if (!body.isEmpty())
        text += "Content-Type: text/html; charset=utf-8\r\n";
    text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    text += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    return text + body;
}

// Sends the answer and closes once it is written. Unanswered sockets belong to the server and go
// with the listener; an answered one deletes itself when closed, so the listener may go first.
void answer(QTcpSocket *socket, const QByteArray &text)
{
    socket->setParent(nullptr);
    // disconnectFromHost waits until the queued bytes are written before it closes.
    socket->write(text);
    socket->disconnectFromHost();
}

} // namespace

LoopbackRedirectListener::LoopbackRedirectListener(QObject *parent) : QObject(parent)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] { finish({Ending::TimedOut, {}}); });
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackRedirectListener::accept);
}

bool LoopbackRedirectListener::listen(std::chrono::milliseconds limit, QString state)
{
    // Port 0 lets the system pick a free port, which redirectUri reads back through serverPort.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        qDebug().noquote() << "[ProviderSignIn] no loopback port for the redirect:" << m_server.errorString();
        return false;
    }
    m_waiting = true;
    m_state = std::move(state);
    m_limit.start(limit);
    return true;
}

QUrl LoopbackRedirectListener::redirectUri() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(redirectPath));
}

void LoopbackRedirectListener::cancel()
{
    finish({Ending::Cancelled, {}});
}

void LoopbackRedirectListener::accept()
{
    // Takes every pending connection, since one newConnection signal may stand for several.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // Each socket is freed once it disconnects, whether the peer closed it or an answer did.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackRedirectListener::readRequest(QTcpSocket *socket)
{
    // Bytes wait in the socket until the whole head has arrived.
    const QByteArray head = socket->peek(maxRequestBytes);
    // Without a blank line and under 16 KiB, readRequest returns and waits for more data; at 16
    // KiB with no end, end stays negative, so the request gets 404.
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0 && head.size() < maxRequestBytes)
        return;
    // The buffered bytes are discarded, since the copy in head is what gets parsed.
    socket->readAll();

    // "GET /callback?code=...&state=... HTTP/1.1"
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // A request line without exactly three parts gives an empty URL, whose path never matches.
    const QUrl target = requestLine.size() == 3 ? QUrl::fromEncoded(requestLine.at(1)) : QUrl();
    // After the first accepted redirect m_waiting is false, so every later request also gets 404.
    const bool isRedirect =
        end >= 0 && m_waiting && requestLine.first() == "GET" && target.path() == redirectPath;
    if (!isRedirect) {
        answer(socket, response("404 Not Found", {}));
        return;
    }
    const QUrlQuery query(target);
    // A redirect with another state gets 400 while the wait goes on.
    if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_state) {
        qDebug().noquote() << "[ProviderSignIn] a redirect with another state was ignored";
        answer(socket, response("400 Bad Request", {}));
        return;
    }
    // The browser gets its closing page before ended is emitted.
    answer(socket, response("200 OK", closingPage()));
    finish({Ending::Redirected, query});
}

void LoopbackRedirectListener::finish(Result result)
{
    if (!m_waiting)
        return;
    // Cleared before the emit, so a handler of ended that calls cancel finds nothing left to end.
    m_waiting = false;
    m_limit.stop();
    // close stops new connections only; sockets already accepted keep their own lifetimes.
    m_server.close();
    emit ended(result);
}
