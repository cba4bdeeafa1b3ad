/*
 * Blocks or passes each request of the map page by MapEnvironment's rule and logs each pair of
 * origin and verdict once.
 */
#include "map_request_interceptor.h"

#include "widgets/map_environment.h"

#include <QDebug>

void MapRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    const bool allowed = MapEnvironment::allowsPageRequest(url);
    info.block(!allowed);
    // The program's own resources have no host: "qrc:".
    const QString origin =
        url.host().isEmpty()
            ? url.scheme() + QLatin1Char(':')
            : url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                  .toString();
    const QString verdict = allowed ? QStringLiteral("allowed") : QStringLiteral("blocked");
    // The key joins origin and verdict, so an origin seen both allowed and blocked is logged
    // twice.
    if (!m_seen.contains(origin + verdict)) {
        m_seen.insert(origin + verdict);
        qDebug().noquote() << "[Map] request origin" << origin << verdict;
    }
}
