/*
 * Runs a Node test double as a child process and drives it over HTTP on loopback. start launches
 * the chosen script with the port and the flag that makes it exit when stdin closes, then reads
 * stdout lines until one announces "PORT=". Every other call goes through control, which sends
 * JSON to a /__test route and blocks until the reply is parsed. The destructor closes stdin so the
 * double can exit, and kills it if it has not finished within three seconds.
 */
#include "test_server.h"

#include "build_paths.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QNetworkReply>

TestServer::TestServer(Double which) : m_double(which)
{
    // The port announcement is read from stdout. start forwards stderr, so the double's errors
    // show in the test log.
    m_process.setReadChannel(QProcess::StandardOutput);
}

TestServer::~TestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the double exits when its stdin closes
    // The destructor waits up to 3 s, then kills the process and waits up to 3 s more, so a hung
    // double does not stall teardown indefinitely.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool TestServer::start(int port, const QStringList &arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString script = pathFromTestBinaries(m_double == Double::CallServer ? LUMTRA_CALL_SERVER_SCRIPT
                                                                               : LUMTRA_TEST_SERVER_SCRIPT);
    m_process.start(QStringLiteral(LUMTRA_NODE_EXECUTABLE),
                    QStringList{script, QStringLiteral("--port"), QString::number(port),
                                QStringLiteral("--exit-on-stdin-close")} +
                        arguments);
    // A missing or unstartable node fails here within 10 s, and errorText then holds QProcess's
    // reason.
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("could not start node: ") + m_process.errorString();
        return false;
    }
    // Node takes long to load the call server's media stack on a loaded machine.
    QDeadlineTimer deadline(60000);
    QByteArray output;
    while (!deadline.hasExpired()) {
        // The loop reads only when a whole line is buffered. A false return from waitForReadyRead
        // with the process already gone ends the loop instead of spinning until the minute is up.
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            if (m_process.state() == QProcess::NotRunning)
                break;
            // The process is still running, so a timed-out wait goes back and re-checks the
            // deadline.
            continue;
        }
        const QByteArray line = m_process.readLine().trimmed();
        // For example, "PORT=40123" gives m_port 40123. "PORT=abc" gives 0, and start returns
        // false.
        if (line.startsWith("PORT=")) {
            m_port = line.mid(5).toInt();
            return m_port > 0;
        }
        // Any other output is kept so the error can show it if no port line ever arrives.
        output += line + '\n';
    }
    m_error = QStringLiteral("the test double printed no port: ") + QString::fromUtf8(output);
    return false;
}

QString TestServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QJsonValue TestServer::control(const QByteArray &method, const QString &path, const QJsonValue &body)
{
    QNetworkRequest request(QUrl(baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QByteArray payload;
    // Only an object body is serialised. The default null body, used by the GET routes, sends an
    // empty payload even though the JSON content type is set.
    if (body.isObject())
        payload = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, payload);
    // waitFor spins a nested event loop until the reply finishes, so the call blocks the test
    // while other queued events still run.
    QCoro::waitFor(qCoro(reply).waitForFinished());
    const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    // An answer that is neither an array nor an object, such as an empty or broken one, yields an
    // empty object, so callers' .value(...) lookups fall back to their defaults.
    if (answer.isArray())
        return answer.array();
    return answer.object();
}

void TestServer::reset()
{
    control("POST", QStringLiteral("/__test/reset"), QJsonObject{});
}

QJsonArray TestServer::requests(const QString &path)
{
    QString route = QStringLiteral("/__test/requests");
    if (!path.isEmpty())
        route += QStringLiteral("?path=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
    return control("GET", route).toArray();
}

QJsonArray TestServer::contractFailures()
{
    return control("GET", QStringLiteral("/__test/contract-failures")).toArray();
}

void TestServer::setNextAnswer(const Answer &answer)
{
    QJsonObject body{{QStringLiteral("method"), answer.method},   {QStringLiteral("path"), answer.path},
                     {QStringLiteral("status"), answer.status},   {QStringLiteral("headers"), answer.headers},
                     {QStringLiteral("delayMs"), answer.delayMs}, {QStringLiteral("times"), answer.times}};
    // A non-null raw string, even an empty one, is sent instead of body. The default QString is
    // null, so body is used unless raw is set.
    if (!answer.raw.isNull())
        body.insert(QStringLiteral("raw"), answer.raw);
    else
        body.insert(QStringLiteral("body"), answer.body);
    if (answer.held)
        body.insert(QStringLiteral("held"), true);
    control("POST", QStringLiteral("/__test/next-answer"), body);
}

int TestServer::releaseHeld()
{
    // Unlike SocketDouble's counts, this one falls back to 0 when the answer lacks the field.
    return control("POST", QStringLiteral("/__test/release-held"))
        .toObject()
        .value(QStringLiteral("released"))
        .toInt();
}

int TestServer::emitEvent(const QString &event, const QJsonValue &data, const QString &userId)
{
    QJsonObject body{{QStringLiteral("event"), event}, {QStringLiteral("data"), data}};
    if (!userId.isEmpty())
        body.insert(QStringLiteral("userId"), userId);
    // Returns the delivered count, or 0 when the answer lacks it.
    return control("POST", QStringLiteral("/__test/emit"), body)
        .toObject()
        .value(QStringLiteral("delivered"))
        .toInt();
}

QJsonArray TestServer::sockets()
{
    return control("GET", QStringLiteral("/__test/sockets")).toArray();
}
