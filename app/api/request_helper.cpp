/*
 * Turns one RequestOptions into a QNetworkRequest, sends it, waits for it to end, and folds every
 * outcome into a RequestResult with at most one error text. The token is read and the request
 * built first; a call cancelled beforehand returns unsent, then the timers start and a loop
 * resends while Qt reports the request ended unsent. Timers, flags and the reply live on the
 * coroutine frame, so lambdas capturing them by reference stay valid until the call returns.
 */
#include "api/request_helper.h"

#include "api/owned_reply.h"
#include "api/redirect_guard.h"
#include "api/reply_end.h"
#include "api/unsent_request.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"
#include "utils/json_fields.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

// The sign-in calls carry passwords and tokens: their URLs are logged, never more.
QString describe(const QByteArray &method, const QUrl &url)
{
    // RemoveUserInfo drops any user name and password written into the URL.
    return QString::fromLatin1(method) + QLatin1Char(' ') + url.toDisplayString(QUrl::RemoveUserInfo);
}

QString networkErrorText(QNetworkReply::NetworkError error, const QString &detail)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("Keine Verbindung zum Server (%1)").arg(detail);
    default:
        return QStringLiteral("Netzwerkfehler (%1)").arg(detail);
    }
}

QString cancelledText()
{
    return QStringLiteral("Anfrage abgebrochen");
}

QString tooLargeText()
{
    return QStringLiteral("Antwort zu groß");
}

// Errors of the connection itself, as opposed to an HTTP status the server answered with.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Relies on Qt numbering its connection and proxy errors below ContentAccessDenied, while
    // errors for HTTP answers such as a 404 are numbered higher.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

const QString RequestResult::unexpectedFormat = QStringLiteral("Unexpected response format");

ApiResult<QJsonValue> RequestResult::json() const
{
    if (!ok())
        return ApiResult<QJsonValue>::failure(error);
    return ApiResult<QJsonValue>::success(jsonBody);
}

ApiResult<QJsonObject> RequestResult::object() const
{
    if (!ok())
        return ApiResult<QJsonObject>::failure(error);
    if (!jsonBody.isObject())
        return ApiResult<QJsonObject>::failure(unexpectedFormat);
    return ApiResult<QJsonObject>::success(jsonBody.toObject());
}

RequestHelper::RequestHelper(QNetworkAccessManager &network, QPointer<Preferences> preferences)
    : m_network(network), m_preferences(std::move(preferences))
{}

QCoro::Task<RequestResult> RequestHelper::send(RequestOptions options) const
{
    RequestResult result;
    QNetworkRequest request(options.url);

    if (options.authenticated) {
        const std::optional<QString> token =
            m_preferences ? m_preferences->getString(SessionKeys::token) : std::nullopt;
        // A missing Preferences object, an absent token and an empty one all skip the call without
        // touching the network.
        if (!token || token->isEmpty()) {
            result.skipped = true;
            result.error = QStringLiteral("Nicht angemeldet");
            co_return result;
        }
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    const bool hasBody = options.body || options.jsonText;
    if (hasBody || options.authenticated)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // These are set after the built-in headers, so a caller's header of the same name replaces
    // them.
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(name, value);
    if (options.answerTimeout > 0ms)
        request.setTransferTimeout(int(options.answerTimeout.count()));
    // The token is also sent in a header of the caller's own.
    const bool carriesToken = request.hasRawHeader("Authorization");
    // Without a token, redirects are followed unless they go from https to http.
    if (carriesToken)
        RedirectGuard::stopAtRedirects(request);
    else
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);

    // jsonText wins when both it and body are given, and an array body stays an array.
    QByteArray payload = options.jsonText.value_or(QByteArray());
    if (options.body && !options.jsonText) {
        const QJsonDocument document = options.body->isArray() ? QJsonDocument(options.body->toArray())
                                                               : QJsonDocument(options.body->toObject());
        payload = document.toJson(QJsonDocument::Compact);
    }

    const QString what = describe(options.method, options.url);
    // This is checked before any logging or timers, so a cancelled call leaves no line in the log.
    if (options.cancellation && options.cancellation->isCancelled()) {
        result.error = cancelledText();
        co_return result;
    }
    if (options.log)
        qDebug().noquote() << "[HTTP] -->" << what;

    // Limits abort the reply; the flag tells a limit apart from other aborts.
    bool timedOut = false;
    QPointer<QNetworkReply> current;
    // Both timers share this. The QPointer guards a reply that is already deleted, and the flag
    // lets the classification below call the abort a time-out.
    auto expire = [&timedOut, &current] {
        timedOut = true;
        if (current)
            current->abort();
    };
    QTimer deadline;
    QTimer connectLimit;
    // Started once, before the loop, so the deadline covers all attempts together.
    if (options.deadline > 0ms) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &deadline, expire);
        deadline.start(options.deadline);
    }
    if (options.connectTimeout > 0ms) {
        connectLimit.setSingleShot(true);
        QObject::connect(&connectLimit, &QTimer::timeout, &connectLimit, expire);
        connectLimit.start(options.connectTimeout);
    }

    bool tooLarge = false;
    OwnedReply reply;
    for (int attempt = 1;; ++attempt) {
        reply.reset(hasBody ? m_network.sendCustomRequest(request, options.method, payload)
                            : m_network.sendCustomRequest(request, options.method));
        current = reply.get();
        const UnsentRequest unsent(*reply);
        // The connect limit stops as soon as an attempt has written its request.
        if (options.connectTimeout > 0ms)
            QObject::connect(reply.get(), &QNetworkReply::requestSent, &connectLimit, &QTimer::stop);

        if (options.maxBodyBytes > 0) {
            // Called with the Content-Length header once headers arrive and with the bytes
            // received so far; a missing header reads as 0 and never cuts. With a 2 MiB limit, a
            // Content-Length of 3 MB aborts before the body arrives, and the flag keeps it to one
            // abort.
            auto cut = [&tooLarge, raw = reply.get(), max = options.maxBodyBytes](qint64 bytes) {
                if (bytes > max && !tooLarge) {
                    tooLarge = true;
                    raw->abort();
                }
            };
            QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
                             [cut, raw = reply.get()] {
                                 cut(raw->header(QNetworkRequest::ContentLengthHeader).toLongLong());
                             });
            QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                             [cut](qint64 received, qint64) { cut(received); });
        }

        if (options.cancellation)
            options.cancellation->whenCancelled(reply.get(), [raw = reply.get()] { raw->abort(); });

        const QPointer<QNetworkReply> alive(reply.get());
        co_await ReplyEnd(reply.get());
        // The pointer is released without deleting, because a reset would call deleteLater on an
        // object that no longer exists.
        if (!alive) {
            // Its manager went and deleted it.
            (void)reply.release();
            result.error = cancelledText();
            if (options.log)
                qDebug().noquote() << "[HTTP] <-- error" << what << result.error;
            co_return result;
        }
        const bool cancelled = options.cancellation && options.cancellation->isCancelled();
        // Only an attempt that ended unsent goes out again, and never after a time-out or cancel.
        // A third unsent end is kept and reported as a failed connection.
        if (!unsent.endedUnsent(*reply) || timedOut || cancelled || attempt == UnsentRequest::maxAttempts)
            break;
        if (options.log)
            qDebug().noquote() << "[HTTP] --> again, it was never sent:" << what;
    }

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed; reading it would only warn. A body past the limit is dropped even
    // when the reply stayed open: under load more than the limit can arrive before the abort.
    const QByteArray body = reply->isOpen() && !tooLarge ? reply->readAll() : QByteArray();
    result.body = body;
    const QNetworkReply::NetworkError networkError = reply->error();

    // A cancel and the body cut both abort the reply with OperationCanceledError, so they are
    // tested before the time-out branch, which would otherwise claim them.
    if (options.cancellation && options.cancellation->isCancelled()) {
        result.error = cancelledText();
    } else if (carriesToken && RedirectGuard::pointsElsewhere(*reply, options.method)) {
        result.error = RedirectGuard::refusedText();
    } else if (tooLarge) {
        result.error = tooLargeText();
    } else if (timedOut || networkError == QNetworkReply::OperationCanceledError ||
               networkError == QNetworkReply::TimeoutError) {
        result.error = QStringLiteral("Zeitüberschreitung der Anfrage");
        result.timedOut = true;
    } else if (result.status == 0 || isTransportError(networkError)) {
        result.error = networkErrorText(networkError, reply->errorString());
    } else {
        // Part of an answer, cut off by a limit or a broken connection, is no answer.
        result.answered = true;
        // For example, successStatus 200 with a 204 answer gives "Serverfehler 204"; without
        // successStatus, 204 succeeds.
        const bool success = options.successStatus ? result.status == *options.successStatus
                                                   : result.status >= 200 && result.status <= 299;
        if (!success)
            result.error = QStringLiteral("Serverfehler %1").arg(result.status);
    }

    // A blank body leaves jsonBody null without an error. An unreadable body sets an error only
    // when none is set yet, so an HTML error page keeps its "Serverfehler" text.
    if (!body.trimmed().isEmpty()) {
        if (const std::optional<QJsonValue> json = parseJsonText(body))
            result.jsonBody = *json;
        else if (result.error.isEmpty())
            result.error = QStringLiteral("Ungültige Antwort des Servers");
    }

    // This writes one line per call after the result is complete, so it shows the final error
    // text.
    if (options.log) {
        if (result.error.isEmpty())
            qDebug().noquote() << "[HTTP] <--" << result.status << what;
        else
            qDebug().noquote() << "[HTTP] <-- error" << result.status << what << result.error;
    }
    co_return result;
}
