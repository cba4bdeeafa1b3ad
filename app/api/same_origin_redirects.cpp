/*
 * Lets Qt follow a token-carrying request's redirects one hop at a time, allowing each only while
 * it stays on the origin it started from. prepare goes on the request before sending, and guard
 * must be connected to its reply before any redirect arrives.
 */
#include "api/same_origin_redirects.h"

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

QString SameOriginRedirects::refusedText()
{
    return QStringLiteral("Weiterleitung zu einem anderen Server abgelehnt");
}

void SameOriginRedirects::prepare(QNetworkRequest &request)
{
    // Under this policy Qt follows a redirect only after the reply emits redirectAllowed().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
}

void SameOriginRedirects::guard(QNetworkReply &reply, const QByteArray &method, bool &refused)
{
    // By the time the signal comes, the reply's own URL is already the target: keep the hop's.
    QObject::connect(&reply, &QNetworkReply::redirected, &reply,
                     [&reply, method, &refused, from = reply.url()](const QUrl &target) mutable {
                         // `from` only ever moves to a same-origin target, so the origin compared
                         // stays the first one, while the logged URL is the last hop.
                         if (sameOrigin(from, target)) {
                             from = target;
                             emit reply.redirectAllowed();
                             return;
                         }
                         refused = true;
                         qDebug().noquote()
                             << "[HTTP] refused a redirect to another server:" << QString::fromLatin1(method)
                             << from.toDisplayString(QUrl::RemoveUserInfo);
                         // The abort ends the reply with an error, and `refused` is what tells the
                         // caller that a redirect caused it.
                         reply.abort();
                     });
}
