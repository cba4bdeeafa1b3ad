#pragma once

#include "api/multipart_upload.h"
#include "api/request_helper.h"
#include "api/session_refusal.h"
#include "api/url_encoding.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class Preferences;
class QNetworkAccessManager;

// The one road to the app server: its REST root below "/api", the program's network access
// manager, and the session token as stored at the moment of each call. A 401 to one of the
// server's calls that carried the token reports the token as refused; nothing more is sent
// with a refused token.
class AppServer
{
public:
    // `rootUrl` is the server's root; its REST calls live below "/api".
    AppServer(QNetworkAccessManager &network, QPointer<Preferences> preferences, QString rootUrl,
              QPointer<SessionRefusal> refusal = nullptr);
    Q_DISABLE_COPY_MOVE(AppServer)

    // "/api" + `encodedPath` (starting with "/", each segment already encoded) + the encoded query.
    QUrl url(const QString &encodedPath, const QueryItems &query = {}) const;
    // The stored session token; none when it is missing or empty.
    std::optional<QString> token() const;

    // `options.url` is one of `url`'s addresses, or an outside one such as a station's. A path
    // with a "." or ".." segment is not sent: the result fails with "Ungültige Kennung im Pfad".
    QCoro::Task<RequestResult> send(RequestOptions options) const;
    QCoro::Task<MultipartAnswer> upload(MultipartFileRequest request) const;

    SessionRefusal *refusal() const { return m_refusal; }

    // The failure of a call that was not sent because the server refused its token.
    static QString refusedText();

private:
    bool isOwnCall(const QUrl &url) const;
    // The bearer token a call to this server carries; empty for none and for other hosts.
    QString carriedToken(const RequestOptions &options) const;

    QNetworkAccessManager &m_network;
    QPointer<Preferences> m_preferences;
    QString m_apiUrl;
    RequestHelper m_requests;
    QPointer<SessionRefusal> m_refusal;
};
