/*
 * Sends one unauthenticated GET through the shared access manager and returns the body only for a
 * whole, non-empty 200 answer within the deadline and size limit.
 */
#include "services/media/picture_fetch.h"

#include "api/request_helper.h"
#include "services/media/download_limits.h"

#include <QDebug>

PictureFetch::PictureFetch(QNetworkAccessManager &network) : m_network(&network) {}

QCoro::Task<std::optional<QByteArray>> PictureFetch::fetch(QUrl url, std::chrono::milliseconds limit) const
{
    const RequestHelper requests(*m_network, nullptr);
    const RequestOptions options{.url = url,
                                 .authenticated = false,
                                 .deadline = limit,
                                 .maxBodyBytes = DownloadLimits::pictureBytes,
                                 .log = false};
    const RequestResult answer = co_await requests.send(options);
    // Every failure (no answer, another status, an empty body) becomes nullopt, and only the
    // status is logged.
    if (!answer.answered || answer.status != 200 || answer.body.isEmpty()) {
        qDebug() << "[PictureFetch] no picture, status" << answer.status;
        co_return std::nullopt;
    }
    co_return answer.body;
}
