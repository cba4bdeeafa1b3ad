#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// The one way pages fetch a picture from an outside address (a flyer, an avatar, a venue's
// photo): a plain GET without the session token or extra headers, within a time limit and the
// picture size limit.
class PictureFetch
{
public:
    explicit PictureFetch(QNetworkAccessManager &network);

    // The picture's bytes; none for another status than 200, an empty answer, a body past the
    // picture size limit, or no whole answer within `limit`.
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url, std::chrono::milliseconds limit) const;

private:
    QNetworkAccessManager *m_network;
};
