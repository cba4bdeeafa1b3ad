/*
 * Posts sign-in requests and turns each reply into a status, parsed fields and a transport error
 * text. postForm and postJson set the content type and encode the body, and both hand over to
 * post. post sets the time limit, awaits the reply and reads it. A reply with no HTTP status
 * counts as a transport failure. Any other reply has its body parsed, and only the path and status
 * are logged.
 */
#include "services/sign_in_http.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QUrlQuery>

namespace {

// A form body gives one text field per pair, e.g. "a=1&b=x%20y" gives {"a":"1","b":"x y"}; other
// bodies are read as JSON, and anything that is not a JSON object gives an empty object.
QJsonObject readFields(const QByteArray &body, const QString &contentType)
{
    if (contentType.startsWith(QLatin1StringView("application/x-www-form-urlencoded"))) {
        QJsonObject fields;
        const QUrlQuery form(QString::fromUtf8(body));
        // A repeated key keeps its last value, since insert replaces.
        for (const auto &[key, value] : form.queryItems(QUrl::FullyDecoded))
            fields.insert(key, value);
        return fields;
    }
    return QJsonDocument::fromJson(body).object();
}

} // namespace

// Key and value are encoded separately, so an "&" or "=" inside them cannot split a pair:
// ("code","a b&c") gives "code=a%20b%26c".
QString formEncode(const FormFields &fields)
{
    QStringList pairs;
    for (const auto &[key, value] : fields)
        pairs.append(
            QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value)));
    return pairs.join(QLatin1Char('&'));
}

SignInHttp::SignInHttp(std::chrono::milliseconds limit, QObject *parent) : QObject(parent), m_limit(limit) {}

QCoro::Task<SignInHttpAnswer> SignInHttp::postForm(QUrl url, FormFields fields)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    return post(request, formEncode(fields).toLatin1());
}

QCoro::Task<SignInHttpAnswer> SignInHttp::postJson(QUrl url, QJsonObject body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QCoro::Task<SignInHttpAnswer> SignInHttp::post(QNetworkRequest request, QByteArray body)
{
    // The transfer is aborted when no data moves for this long; the reply then carries no status.
    request.setTransferTimeout(int(m_limit.count()));
    const QString path = request.url().path();
    QPointer<SignInHttp> self(this);
    // The manager owns its replies, so one may go before this coroutine ends.
    QPointer<QNetworkReply> reply = m_network.post(request, body);
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    co_await reply.get();
    SignInHttpAnswer answer;
    // If this object or the reply has gone, nothing can be read and the answer keeps status 0.
    if (!self || !reply) {
        answer.error = QStringLiteral("network-request-failed: the sign-in was shut down");
        co_return answer;
    }
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (answer.status == 0) {
        answer.error = QStringLiteral("network-request-failed: ") + reply->errorString();
        qDebug().noquote() << "[ProviderSignIn] POST" << path << "failed:" << reply->errorString();
        co_return answer;
    }
    // A 4xx or 5xx answer still has its fields read, so callers can see the endpoint's error
    // fields.
    answer.fields =
        readFields(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
    qDebug().noquote() << "[ProviderSignIn] POST" << path << "answered" << answer.status;
    co_return answer;
}
