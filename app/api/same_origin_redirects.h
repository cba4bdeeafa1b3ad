#pragma once

#include <QByteArray>
#include <QString>

class QNetworkReply;
class QNetworkRequest;

// Requests that carry the session token follow a redirect only within their origin (scheme, host
// and port): Qt 6.4 would send the Authorization header on to any other server.
namespace SameOriginRedirects {

// The failure's text.
QString refusedText();
// Lets `guard` decide on each redirect of the request.
void prepare(QNetworkRequest &request);
// Follows a redirect of `reply` within its origin; any other ends the reply, sets `refused` and
// logs `method` and the URL being redirected. `refused` must outlive the reply.
void guard(QNetworkReply &reply, const QByteArray &method, bool &refused);

} // namespace SameOriginRedirects
