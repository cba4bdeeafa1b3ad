/*
 * Downloads one URL into a file through a BackgroundFileWriter. fetchOnce sends a single GET,
 * streams each arriving chunk to the writer and counts the bytes against the limit. toFile opens
 * the writer and repeats fetchOnce while a request ended unsent. It then finishes the writer,
 * telling it whether the body is broken, and picks one error text. An optional lifetime object
 * cancels the running request when it is destroyed.
 */
#include "services/media/file_download.h"

#include "api/owned_reply.h"
#include "api/reply_end.h"
#include "api/unsent_request.h"
#include "utils/background_file_writer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

QString FileDownload::tooLargeText()
{
    return QStringLiteral("Datei zu groß");
}

QString FileDownload::cancelledText()
{
    return QStringLiteral("Abgebrochen");
}

namespace {

// How one request for the file ended.
struct Attempt
{
    // The manager went and deleted the reply.
    bool managerGone = false;
    // Set when the lifetime object was already gone before sending, or was destroyed while the
    // request ran.
    bool cancelled = false;
    // Set by either size check, from the announced Content-Length or from the counted bytes; the
    // reply is aborted at the same time.
    bool tooLarge = false;
    // Ended on a dropped connection before the request was written: it may go out again.
    bool unsent = false;
    // The HTTP status attribute; it stays 0 when the reply carried none.
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
};

// Sends the request once and hands what arrives to `writer`, up to `maxBytes`.
QCoro::Task<Attempt> fetchOnce(QNetworkAccessManager &network, const QUrl &url, BackgroundFileWriter &writer,
                               qint64 maxBytes, QPointer<QObject> lifetime, bool bound)
{
    Attempt attempt;
    OwnedReply reply(network.get(QNetworkRequest(url)));
    QNetworkReply *raw = reply.get();
    // A bound download whose lifetime object is already gone is cancelled at once; `bound` tells a
    // destroyed object apart from one never given, since both leave the pointer null.
    attempt.cancelled = bound && !lifetime;
    QMetaObject::Connection cancelling;
    if (lifetime) {
        // The reply is the connection's context, so the connection also ends when the reply is
        // deleted.
        cancelling = QObject::connect(lifetime, &QObject::destroyed, raw, [raw, &attempt] {
            attempt.cancelled = true;
            raw->abort();
        });
    } else if (attempt.cancelled) {
        raw->abort();
    }
    qint64 received = 0;
    const auto stop = [raw, &attempt] {
        attempt.tooLarge = true;
        raw->abort();
    };
    // An announced size says it before the first byte.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, maxBytes, stop] {
        // A missing or unreadable Content-Length converts to 0 and passes; a body without one is
        // caught later by the byte count.
        if (raw->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            stop();
    });
    const auto takeData = [raw, &writer, &received, &attempt, maxBytes, stop] {
        // After an abort or a passed limit, later readyRead signals and the final call read
        // nothing more.
        if (attempt.tooLarge || !raw->isOpen())
            return;
        const QByteArray chunk = raw->readAll();
        if (chunk.isEmpty())
            return;
        received += chunk.size();
        // With maxBytes 10, chunks of 6 and then 5 bytes total 11: the second chunk is not written
        // and the reply is aborted, while the 6 bytes already handed to the writer stay there.
        if (received > maxBytes) {
            stop();
            return;
        }
        writer.write(chunk);
    };
    QObject::connect(raw, &QNetworkReply::readyRead, raw, takeData);
    // Created before the reply ends, so it is in place to judge afterwards whether the request
    // ended unsent.
    const UnsentRequest unsent(*raw);

    const QPointer<QNetworkReply> alive(raw);
    co_await ReplyEnd(raw);
    // The manager deleted the reply during the wait, so ownership is given up to avoid a second
    // delete, and nothing of the reply is read.
    if (!alive) {
        (void)reply.release();
        attempt.managerGone = true;
        co_return attempt;
    }
    // The reply is deleted later, after this frame: nothing may reach `attempt` from then on.
    QObject::disconnect(cancelling);
    // Reads whatever is still buffered after the last readyRead, so the tail of the body is not
    // lost.
    takeData();
    attempt.unsent = unsent.endedUnsent(*raw);
    attempt.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    attempt.error = raw->error();
    attempt.errorText = raw->errorString();
    co_return attempt;
}

} // namespace

QCoro::Task<FileDownload::Result> FileDownload::toFile(QNetworkAccessManager &network, QUrl url, QString path,
                                                       qint64 maxBytes, QPointer<QObject> lifetime)
{
    Result result;
    // Records whether a lifetime was given at all, so one destroyed before the first request still
    // counts as a cancellation.
    const bool bound = !lifetime.isNull();
    BackgroundFileWriter writer(path);
    result.error = co_await writer.open();
    if (!result.ok())
        co_return result;

    Attempt attempt;
    // Only an attempt that ended unsent goes out again, never a cancelled one. At most
    // UnsentRequest::maxAttempts requests are sent, and all of them share the same writer.
    for (int sent = 1;; ++sent) {
        attempt = co_await fetchOnce(network, url, writer, maxBytes, lifetime, bound);
        if (!attempt.unsent || attempt.cancelled || sent == UnsentRequest::maxAttempts)
            break;
    }
    if (attempt.managerGone) {
        result.error = QStringLiteral("Anfrage abgebrochen");
        // The writer is finished as broken; the status stays 0.
        co_await writer.finish(true);
        co_return result;
    }
    result.status = attempt.status;
    // A 404 with a full body is broken as well, because only status 200 counts.
    const bool broken = attempt.cancelled || attempt.tooLarge || attempt.error != QNetworkReply::NoError ||
                        result.status != 200;
    // The writer is finished in every case before the error is chosen; its own failure text is
    // used only when the download itself succeeded.
    const QString writeFailure = co_await writer.finish(broken);
    // Causes are checked in a fixed order, and only the first that applies is reported: cancelled,
    // too large, network error, non-200 status, then write failure.
    if (attempt.cancelled)
        result.error = cancelledText();
    else if (attempt.tooLarge)
        result.error = tooLargeText();
    else if (attempt.error != QNetworkReply::NoError)
        result.error = attempt.errorText;
    else if (result.status != 200)
        result.error = QStringLiteral("Server: %1").arg(result.status);
    else
        result.error = writeFailure;
    co_return result;
}
