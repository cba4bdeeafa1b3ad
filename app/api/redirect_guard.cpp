/*
 * Checks, after a request was stopped at a redirect, whether the redirect names another origin,
 * and keeps the matching failure text and log line in one place.
 */
#include "api/redirect_guard.h"

#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

int effectivePort(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1StringView("https") ? 443 : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && effectivePort(a) == effectivePort(b);
}

} // namespace

QString RedirectGuard::refusedText()
{
    return QStringLiteral("Weiterleitung zu einem anderen Server abgelehnt");
}

void RedirectGuard::stopAtRedirects(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
}

bool RedirectGuard::pointsElsewhere(const QNetworkReply &reply, const QByteArray &method)
{
    const QVariant target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (!target.isValid())
        return false;
    const QUrl requested = reply.request().url();
    // The redirect target may be relative; resolving it against the requested URL gives the full
    // address to compare.
    if (sameOrigin(requested, requested.resolved(target.toUrl())))
        return false;
    qDebug().noquote() << "[HTTP] refused a redirect to another server:" << QString::fromLatin1(method)
                       << requested.toDisplayString(QUrl::RemoveUserInfo);
    return true;
}
