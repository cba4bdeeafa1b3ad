/*
 * Fetches web resources for the map page on a thread of its own. fetch takes a fresh id, stores
 * the caller's receiver and callback, and queues the work to the Worker. The Worker checks the
 * address, starts a cookie-less GET, watches size and time, and queues an Answer back to answered,
 * which runs the stored callback once. cancel drops the waiting entry first, so an answer already
 * on its way finds nothing to call, and then queues the abort to the Worker.
 */
#include "widgets/map_resource_fetch.h"

#include "utils/web_url.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

// Lives on the fetch thread: the network access and the replies in flight.
class MapResourceFetch::Worker : public QObject
{
public:
    Worker(MapResourceFetch &front, Config config) : m_front(front), m_config(std::move(config)) {}

    void fetch(quint64 fetchId, const QUrl &url);
    void cancel(quint64 fetchId);

private:
    QNetworkAccessManager &network();
    void finished(quint64 fetchId, QNetworkReply *reply, const QString &stopReason);
    void answer(quint64 fetchId, const Answer &answer);

    MapResourceFetch &m_front;
    Config m_config;
    // Made on this thread, with the first fetch.
    std::unique_ptr<QNetworkAccessManager> m_network;
    QHash<quint64, QNetworkReply *> m_replies;
};

// Made lazily rather than in the constructor: the Worker is built on the front object's thread and
// only moved afterwards, so a manager made then would belong to that thread.
QNetworkAccessManager &MapResourceFetch::Worker::network()
{
    if (m_network)
        return *m_network;
    m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

void MapResourceFetch::Worker::fetch(quint64 fetchId, const QUrl &url)
{
    // An address the web check rejects is answered at once with an error, queued back like any
    // other answer.
    if (!webUrl(url.toString(QUrl::FullyEncoded))) {
        answer(fetchId, {.error = QStringLiteral("not a web address")});
        return;
    }
    QNetworkRequest request(url);
    // Redirects are followed unless they lower the security, such as from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Cookies neither go out nor are kept; nothing else of the session is added either.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = network().get(request);
    // Kept by id so cancel can find the reply and abort it.
    m_replies.insert(fetchId, reply);

    // Why the fetch was stopped before its end, shared by the handlers below.
    auto stopReason = std::make_shared<QString>();
    // Only the first reason counts, so a later timeout does not replace a size stop. Aborting
    // makes the reply emit finished, which then reports this reason.
    const auto stop = [reply, stopReason](QString reason) {
        if (!stopReason->isEmpty())
            return;
        *stopReason = std::move(reason);
        reply->abort();
    };
    const qint64 maxBytes = m_config.maxBytes;
    const QString tooLarge = QStringLiteral("answer larger than %1 bytes").arg(maxBytes);
    // A declared Content-Length over the limit stops the fetch before the body downloads.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop, maxBytes, tooLarge] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            stop(tooLarge);
    });
    // Covers answers with no length or a wrong one: with the default 2 MiB, receiving 2097153
    // bytes stops the fetch.
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [stop, maxBytes, tooLarge](qint64 received, qint64) {
                if (received > maxBytes)
                    stop(tooLarge);
            });
    const qint64 timeout = m_config.timeout.count();
    // The reply is the timer's context, so the timer goes with a reply that finished or was
    // cancelled first.
    QTimer::singleShot(m_config.timeout, reply,
                       [stop, timeout] { stop(QStringLiteral("no answer within %1 ms").arg(timeout)); });
    connect(reply, &QNetworkReply::finished, this,
            [this, fetchId, reply, stopReason] { finished(fetchId, reply, *stopReason); });
}

void MapResourceFetch::Worker::finished(quint64 fetchId, QNetworkReply *reply, const QString &stopReason)
{
    // deleteLater, because the reply is still emitting finished.
    reply->deleteLater();
    m_replies.remove(fetchId);
    Answer result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The stop reason is checked first, so an abort made here is not reported as the reply's own
    // error text.
    if (!stopReason.isEmpty()) {
        result.error = stopReason;
    } else if (result.status >= 200 && result.status < 300) {
        const QByteArray body = reply->readAll();
        // Checked again on the whole body, since the progress checks may not have fired.
        if (body.size() > m_config.maxBytes) {
            result.error = QStringLiteral("answer larger than %1 bytes").arg(m_config.maxBytes);
        } else {
            result.base64Body = body.toBase64();
            result.cacheControl = reply->rawHeader("Cache-Control");
            result.expires = reply->rawHeader("Expires");
        }
    } else if (result.status != 0) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // A 404 with the phrase "Not Found" gives that phrase; with no phrase it gives "HTTP 404".
        result.error = reason.isEmpty() ? QStringLiteral("HTTP %1").arg(result.status) : reason;
    } else {
        // Status 0 means no HTTP answer arrived, so the network error text is used.
        result.error = reply->errorString();
    }
    answer(fetchId, result);
}

void MapResourceFetch::Worker::cancel(quint64 fetchId)
{
    QNetworkReply *reply = m_replies.take(fetchId);
    if (!reply)
        return;
    // Only the connections to this Worker are cut, so finished can no longer call back.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void MapResourceFetch::Worker::answer(quint64 fetchId, const Answer &answer)
{
    QMetaObject::invokeMethod(
        &m_front, [front = &m_front, fetchId, answer] { front->answered(fetchId, answer); },
        Qt::QueuedConnection);
}

MapResourceFetch::MapResourceFetch(Config config, QObject *parent)
    : QObject(parent), m_worker(new Worker(*this, std::move(config)))
{
    m_thread.setObjectName(QStringLiteral("map fetch"));
    // Moved here, so the Worker's queued calls run on the fetch thread.
    m_worker->moveToThread(&m_thread);
    // Deletes the worker once the thread has ended.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

MapResourceFetch::~MapResourceFetch()
{
    m_thread.quit();
    m_thread.wait();
}

quint64 MapResourceFetch::fetch(const QUrl &url, QObject *receiver, Done done)
{
    // Ids start at 1 and only grow.
    const quint64 fetchId = ++m_lastId;
    // Stored before the work is queued, so an answer finds its entry unless the fetch was
    // cancelled.
    m_waiting.insert(fetchId, {.receiver = receiver, .done = std::move(done)});
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, fetchId, url] { worker->fetch(fetchId, url); }, Qt::QueuedConnection);
    return fetchId;
}

void MapResourceFetch::cancel(quint64 fetchId)
{
    // An unknown or already answered id does nothing.
    if (!m_waiting.remove(fetchId))
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, fetchId] { worker->cancel(fetchId); }, Qt::QueuedConnection);
}

void MapResourceFetch::answered(quint64 fetchId, const Answer &answer)
{
    // take removes the entry. A cancelled fetch yields an empty Waiting, and a destroyed receiver
    // leaves a null QPointer, so in both cases nothing runs.
    const Waiting waiting = m_waiting.take(fetchId);
    if (waiting.receiver && waiting.done)
        waiting.done(answer);
}
