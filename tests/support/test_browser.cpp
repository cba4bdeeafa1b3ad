/*
 * Opens addresses according to the chosen behaviour. It records every open unless the browser is
 * missing. Unless it stays idle or its opener fails, it fetches the address itself, follows
 * redirects that do not lower security, and stores where the load ended.
 */
#include "test_browser.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QUrlQuery>

bool TestBrowser::openUrl(const QUrl &url, std::function<void()> failed)
{
    if (behaviour == Behaviour::Missing)
        return false;
    opened.append(url);
    // The failure callback is queued, so openUrl still returns true first and the caller sees the
    // error on a later turn of the event loop.
    if (behaviour == Behaviour::OpenerFails && failed)
        QMetaObject::invokeMethod(this, std::move(failed), Qt::QueuedConnection);
    if (behaviour == Behaviour::StayIdle || behaviour == Behaviour::OpenerFails)
        return true;
    QUrl target = url;
    if (behaviour == Behaviour::SwapChallenge) {
        QUrlQuery query(target);
        // A challenge hashed from a fixed other string replaces the original one, so the later
        // token exchange presents a verifier that no longer matches.
        const QByteArray other =
            QCryptographicHash::hash("another verifier", QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        query.removeQueryItem(QStringLiteral("code_challenge"));
        query.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(other));
        target.setQuery(query);
    }
    load(target);
    return true;
}

void TestBrowser::load(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater keeps the reply readable for the rest of this handler.
        reply->deleteLater();
        lastUrl = reply->url();
        lastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        lastError = reply->error();
        lastPage = QString::fromUtf8(reply->readAll());
        emit pageLoaded();
    });
}
