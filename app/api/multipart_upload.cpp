/*
 * Uploads one file as a multipart/form-data POST through the given network manager and gathers the
 * status, body and error text into a MultipartAnswer. The file becomes the body device of a form
 * part, the file is owned by the form, and the form is owned by the reply. The coroutine waits on
 * ReplyEnd and then checks in turn: reply deleted, header timeout, redirect, and finally the HTTP
 * status.
 */
#include "api/multipart_upload.h"

#include "api/owned_reply.h"
#include "api/redirect_guard.h"
#include "api/reply_end.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

// Percent-encodes quotes, CR and LF so the name cannot close the quoted filename or begin a new
// header line, so a"b becomes a%22b. All other bytes pass through as UTF-8.
QByteArray MultipartUpload::contentDisposition(const QByteArray &fieldName, const QString &fileName)
{
    QByteArray escaped = fileName.toUtf8();
    escaped.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return "form-data; name=\"" + fieldName + "\"; filename=\"" + escaped + '"';
}

QCoro::Task<MultipartAnswer> MultipartUpload::send(QNetworkAccessManager &network,
                                                   MultipartFileRequest request)
{
    MultipartAnswer answer;
    auto *file = new QFile(request.filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        answer.error =
            QStringLiteral("Datei nicht lesbar: %1 (%2)").arg(request.fileName, file->errorString());
        // The file has no parent yet, so it is freed here by hand.
        delete file;
        co_return answer;
    }

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    file->setParent(form);
    QHttpPart part;
    part.setRawHeader("Content-Disposition", contentDisposition(request.fieldName, request.fileName));
    part.setRawHeader("Content-Type", request.mimeType);
    part.setBodyDevice(file);
    form->append(part);

    QNetworkRequest networkRequest(request.url);
    networkRequest.setRawHeader("Authorization", "Bearer " + request.bearerToken);
    RedirectGuard::stopAtRedirects(networkRequest);
    OwnedReply reply(network.post(networkRequest, form));
    // The form streams the file while the request is sent; it goes with the reply.
    form->setParent(reply.get());

    bool timedOut = false;
    QTimer headersLimit;
    // The limit is armed only for a positive timeout, and zero means no limit.
    if (request.headersTimeout > 0ms) {
        headersLimit.setSingleShot(true);
        // Aborting ends the reply and resumes the wait below. The flag lets the answer report a
        // timeout rather than the abort's own error text.
        QObject::connect(&headersLimit, &QTimer::timeout, reply.get(), [&timedOut, raw = reply.get()] {
            timedOut = true;
            raw->abort();
        });
        // The timer stops once the headers arrive, so a slow body after them is not limited.
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &headersLimit, &QTimer::stop);
        headersLimit.start(request.headersTimeout);
    }

    const QPointer<QNetworkReply> alive(reply.get());
    co_await ReplyEnd(reply.get());
    if (!alive) {
        // Its manager went and deleted it, with the form.
        (void)reply.release();
        answer.error = QStringLiteral("Anfrage abgebrochen");
        co_return answer;
    }
    if (timedOut) {
        answer.error = QStringLiteral("Zeitüberschreitung der Anfrage");
        co_return answer;
    }
    if (RedirectGuard::pointsElsewhere(*reply, QByteArrayLiteral("POST"))) {
        answer.error = RedirectGuard::refusedText();
        co_return answer;
    }
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    // Status 0 means no HTTP answer arrived, so the reply's error text is used. A 4xx or 5xx
    // status leaves error empty for the caller to judge from status and body.
    if (answer.status == 0)
        answer.error = reply->errorString();
    co_return answer;
}
