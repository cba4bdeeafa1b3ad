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

QCoro::Task<FileDownload::Result> FileDownload::toFile(QNetworkAccessManager &network, QUrl url, QString path,
                                                       qint64 maxBytes, QPointer<QObject> lifetime)
{
    Result result;
    const bool bound = !lifetime.isNull();
    BackgroundFileWriter writer(path);
    result.error = co_await writer.open();
    if (!result.ok())
        co_return result;

    for (int attempt = 1;; ++attempt) {
        OwnedReply reply(network.get(QNetworkRequest(url)));
        QNetworkReply *raw = reply.get();
        bool cancelled = bound && !lifetime;
        QMetaObject::Connection cancelling;
        if (lifetime) {
            cancelling = QObject::connect(lifetime, &QObject::destroyed, raw, [raw, &cancelled] {
                cancelled = true;
                raw->abort();
            });
        } else if (cancelled) {
            raw->abort();
        }
        bool tooLarge = false;
        qint64 received = 0;
        const auto stop = [raw, &tooLarge] {
            tooLarge = true;
            raw->abort();
        };
        // An announced size says it before the first byte.
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, maxBytes, stop] {
            if (raw->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
                stop();
        });
        const auto takeData = [raw, &writer, &received, &tooLarge, maxBytes, stop] {
            if (tooLarge || !raw->isOpen())
                return;
            const QByteArray chunk = raw->readAll();
            if (chunk.isEmpty())
                return;
            received += chunk.size();
            if (received > maxBytes) {
                stop();
                return;
            }
            writer.write(chunk);
        };
        QObject::connect(raw, &QNetworkReply::readyRead, raw, takeData);
        const UnsentRequest unsent(*raw);

        const QPointer<QNetworkReply> alive(raw);
        co_await ReplyEnd(raw);
        if (!alive) {
            // Its manager went and deleted it.
            (void)reply.release();
            result.error = QStringLiteral("Anfrage abgebrochen");
            co_await writer.finish(true);
            co_return result;
        }
        // The reply is deleted later, after this frame: nothing may reach `cancelled` from then on.
        QObject::disconnect(cancelling);
        takeData();
        result.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (unsent.endedUnsent(*raw) && !cancelled && attempt < UnsentRequest::maxAttempts)
            continue;
        const bool broken =
            cancelled || tooLarge || raw->error() != QNetworkReply::NoError || result.status != 200;
        const QString writeFailure = co_await writer.finish(broken);
        if (cancelled)
            result.error = cancelledText();
        else if (tooLarge)
            result.error = tooLargeText();
        else if (raw->error() != QNetworkReply::NoError)
            result.error = raw->errorString();
        else if (result.status != 200)
            result.error = QStringLiteral("Server: %1").arg(result.status);
        else
            result.error = writeFailure;
        co_return result;
    }
}
